#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/text.h"

namespace core {

// A value put into a placeholder: text as it is, anything else by its text form.
class FillValue {
 public:
  FillValue(std::string text) : text_(std::move(text)) {}
  FillValue(std::string_view text) : text_(text) {}
  FillValue(const char* text) : text_(text) {}
  template <std::integral N>
  FillValue(N number) : text_(std::to_string(number)) {}
  FillValue(double number);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

using FillValues = std::vector<std::pair<std::string, FillValue>>;

// An English text in the current interface language.
std::string t(std::string_view text);
// The same with each "{name}" replaced by its value; placeholders without a value stay as written.
std::string tf(std::string_view text, const FillValues& values);
// A text made of parts joined by " · ": translated whole when it can be, else part by part.
std::string translatedParts(std::string_view text);

// Text a user wrote, isolated so that it keeps its own direction inside a right-to-left interface.
std::string ownWords(std::string_view text);
// The direction of text a user wrote, in a right-to-left interface; none in a left-to-right one or when
// nothing in the text decides.
std::optional<engine::ui::TextDirection> ownDirection(std::string_view text);

}  // namespace core
