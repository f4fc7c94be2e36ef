#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vendrel/src/tokens/css_context.h"
#include "vendrel/src/tokens/css_gradient.h"
#include "vendrel/src/tokens/css_shadow.h"
#include "vendrel/src/tokens/curve.h"
#include "vendrel/src/tokens/oklch.h"

// The evaluator of CSS value texts (after var() and env() are replaced). Pure functions; every unreadable
// value raises CssFormatException. Values come from user CSS and shared look files, so a value longer than
// kMaxValueLength, nesting deeper than kMaxNesting, or a number that is not finite is refused too.
namespace vendrel {

inline constexpr std::size_t kMaxValueLength = 16 * 1024;
inline constexpr int kMaxNesting = 48;

using Duration = std::chrono::microseconds;

struct Transition {
  Curve curve;
  Duration duration{0};
  bool operator==(const Transition&) const = default;
};

std::vector<std::string> splitTop(std::string_view text, char separator);

double evalNumber(std::string_view text, const CssContext& context = {});
Oklch evalColor(std::string_view text, const CssContext& context = {},
                std::optional<Oklch> current = std::nullopt);
std::vector<CssShadow> evalShadows(std::string_view text, const CssContext& context = {});
Curve evalCurve(std::string_view text);
Duration evalDuration(std::string_view text);
Transition evalTransition(std::string_view text);
std::optional<CssLinearGradient> evalGradient(std::string_view text, const CssContext& context = {});

// A call "name(arguments)" whose first parenthesis closes at the very end: lower-cased name and the inside.
std::optional<std::pair<std::string, std::string>> cssCall(std::string_view text);

}  // namespace vendrel
