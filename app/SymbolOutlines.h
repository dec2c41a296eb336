// The outlines of the symbols read, drawn over the picture the window shows.
#pragma once

#include <span>

#include <QColor>
#include <QImage>
#include <QSize>
#include <tavoli/Barcode.h>

namespace tavoli::app {

// The outline colour: a red that stands out on black-and-white codes.
inline const QColor kOutlineColour{230, 30, 30};

// A copy of `picture` with each symbol's position drawn as a closed polygon. `shownSize` is the
// size the picture is stretched to on screen: the line is as wide in picture pixels as makes it
// about two and a half screen pixels, whatever the scale. Symbols joined from a structured-append
// sequence are not drawn (their parts are), nor outlines with a corner that is not finite. A null
// picture stays null.
[[nodiscard]] QImage withOutlines(const QImage& picture, std::span<const Barcode> barcodes,
                                  QSize shownSize);

}  // namespace tavoli::app
