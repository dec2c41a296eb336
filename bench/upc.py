"""UPC number rules shared by the corpus generator and the comparison scorer."""


def upce_to_upca_digits(upce7):
    """Expands number system + six UPC-E digits to the eleven UPC-A digits before the check."""
    ns, d = upce7[0], upce7[1:7]
    last = d[5]
    if last in "012":
        body = d[0:2] + last + "0000" + d[2:5]
    elif last == "3":
        body = d[0:3] + "00000" + d[3:5]
    elif last == "4":
        body = d[0:4] + "00000" + d[4]
    else:
        body = d[0:5] + "0000" + last
    return ns + body
