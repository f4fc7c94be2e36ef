#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/looks/choices.h"
#include "app/looks/phone_palette.h"
#include "vendrel/src/tokens/color.h"
#include "vendrel/src/tokens/tokens.h"

namespace looks {

struct BubbleColor {
  const char* id;
  const char* name;
  std::optional<Rgb> colour;
};

// Fill and text colour of a bubble.
using BubblePair = std::pair<vendrel::Color, vendrel::Color>;

struct Rim {
  double width = 0;
  vendrel::Color colour;
};

const std::vector<BubbleColor>& bubbleColors();
// The row with that id; an unknown id gives the "zelko" row.
const BubbleColor& bubbleColor(std::string_view id);
BubblePair bubbleOf(const vendrel::Tokens& tokens, std::string_view id);
std::string bubbleChoice(const Choices& state, std::optional<std::int64_t> thread = std::nullopt);
BubblePair myBubble(const vendrel::Tokens& tokens, const Choices& state,
                    std::optional<std::int64_t> thread = std::nullopt);
vendrel::Color inkOn(const vendrel::Color& fill);
vendrel::Color theirBubble(const vendrel::Tokens& tokens, bool onBackground);
std::optional<Rim> theirRim(const vendrel::Tokens& tokens);
bool bubbleNeedsRim(const vendrel::Color& fill, const vendrel::Color& ground);
double lookCorner(const vendrel::Tokens& tokens, std::string_view length,
                  std::optional<double> most = std::nullopt);
std::optional<Rim> lookRim(const vendrel::Tokens& tokens);
BubblePair strongFill(const vendrel::Tokens& tokens);
// The app's own bubble colours in a dark or light theme.
BubblePair zelkoBubble(bool dark);
bool tokenSet(const vendrel::Tokens& tokens, std::string_view name);
bool darkTheme(const vendrel::Tokens& tokens);

}  // namespace looks
