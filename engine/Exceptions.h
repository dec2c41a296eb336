// The engine's exception types. Not finding a symbol is never an exception, and neither is a
// malformed symbol (its decoder gives nothing); these report misuse of an operation.
#pragma once

#include <stdexcept>
#include <string>

namespace tavoli {

// A caller passed an argument outside an operation's contract ("Start is greater than end").
class EArgumentException : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The object does not support the operation ("This luminance source does not support rotation.").
class ENotImplementedException : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A value of the wrong kind was found where a particular kind is required, such as a hint
// dictionary entry holding something other than what its key carries.
class EInvalidCastException : public std::logic_error {
 public:
  EInvalidCastException() : std::logic_error("Invalid class typecast") {}
};

// Field arithmetic without a result, such as the inverse of zero ("Artithmetic Exception").
class EArithmeticException : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

}  // namespace tavoli
