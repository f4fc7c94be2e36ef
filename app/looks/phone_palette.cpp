#include "app/looks/phone_palette.h"

namespace looks {

namespace {

std::optional<PhonePalette>& slot() {
  static std::optional<PhonePalette> palette;
  return palette;
}

std::string textOf(const std::optional<PhonePalette>& palette) {
  if (!palette) return {};
  std::string out;
  for (const auto& [name, c] : palette->entries)
    out += name + "=" + c.hex() + ";";
  return out;
}

}  // namespace

std::optional<Rgb> PhonePalette::operator[](const std::string& name) const {
  for (const auto& [key, colour] : entries)
    if (key == name) return colour;
  return std::nullopt;
}

std::optional<ColourPair> PhonePalette::bubble(bool dark) const {
  if (!dark) {
    auto fill = (*this)["accent1_600"];
    if (!fill) return std::nullopt;
    return ColourPair{*fill, Rgb{255, 255, 255}};
  }
  auto fill = (*this)["accent1_200"];
  auto text = (*this)["accent1_800"];
  if (!fill || !text) return std::nullopt;
  return ColourPair{*fill, *text};
}

std::optional<ColourPair> PhonePalette::wash(bool dark) const {
  if (!dark) {
    auto top = (*this)["accent1_50"];
    auto bottom = (*this)["accent1_100"];
    if (!top || !bottom) return std::nullopt;
    return ColourPair{*top, *bottom};
  }
  auto top = (*this)["neutral1_900"];
  auto accent = (*this)["accent1_800"];
  if (!top || !accent) return std::nullopt;
  return ColourPair{*top, mix(*top, *accent, 0.45)};
}

const std::optional<PhonePalette>& PhonePalette::current() {
  return slot();
}

bool PhonePalette::load(const Source& source) {
  std::optional<std::vector<std::pair<std::string, std::int64_t>>> answer;
  try {
    answer = source ? source() : std::nullopt;
  } catch (const std::exception&) {
    return false;
  }
  std::optional<PhonePalette> next;
  if (answer && !answer->empty()) {
    next.emplace();
    for (const auto& [name, value] : *answer) {
      auto v = static_cast<std::uint32_t>(value) & 0xFFFFFFu;
      next->entries.emplace_back(name, Rgb{static_cast<std::uint8_t>(v >> 16),
                                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    }
  }
  bool changed = textOf(next) != textOf(slot());
  slot() = std::move(next);
  return changed;
}

void PhonePalette::clear() {
  slot().reset();
}

}  // namespace looks
