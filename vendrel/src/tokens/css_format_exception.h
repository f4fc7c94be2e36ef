#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vendrel {

// The one error of unreadable CSS values and missing tokens. what() is the text form, message() the message.
class CssFormatException : public std::runtime_error {
 public:
  explicit CssFormatException(std::string message)
      : std::runtime_error("CssFormatException: " + message), message_(std::move(message)) {}
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

// A hexadecimal colour digit or a cubic-bezier() argument that is not a number: an ordinary number-format
// error rather than a CSS one, as with any other number text.
class NumberFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The text between two double-quote characters, as error messages show values.
inline std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

}  // namespace vendrel
