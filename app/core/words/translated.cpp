#include "app/core/words/translated.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "app/core/words/words.h"

namespace core {
namespace {

constexpr std::string_view kPartJoin = " · ";

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool rightToLeftLetter(UChar32 c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool letter(UChar32 c) {
  return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

}  // namespace

FillValue::FillValue(double number) {
  std::string text = std::to_string(number);
  // Whole numbers read as whole numbers; others without trailing zeros.
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  text_ = std::move(text);
}

std::string t(std::string_view text) {
  return Words::instance().say(text);
}

std::string tf(std::string_view text, const FillValues& values) {
  std::string out = t(text);
  for (const auto& [name, value] : values)
    replaceAll(out, "{" + name + "}", value.text());
  return out;
}

std::string translatedParts(std::string_view text) {
  std::string whole = t(text);
  if (whole != text) return whole;
  if (text.find(kPartJoin) == std::string_view::npos) return whole;
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t cut = text.find(kPartJoin, start);
    out += t(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) break;
    out += kPartJoin;
    start = cut + kPartJoin.size();
  }
  return out;
}

std::string ownWords(std::string_view text) {
  if (!Words::instance().rightToLeft() || text.empty()) return std::string(text);
  return "\u2068" + std::string(text) + "\u2069";
}

std::optional<engine::ui::TextDirection> ownDirection(std::string_view text) {
  if (!Words::instance().rightToLeft()) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) continue;
    if (rightToLeftLetter(c)) return engine::ui::TextDirection::rtl;
    if (letter(c)) return engine::ui::TextDirection::ltr;
  }
  return std::nullopt;
}

}  // namespace core
