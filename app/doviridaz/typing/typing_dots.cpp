#include "app/doviridaz/typing/typing_dots.h"

#include <cmath>
#include <numbers>

namespace doviridaz {

TypingDot typingDot(int index, double beat) {
  double phase = std::fmod(beat - 0.18 * index, 1.0);
  if (phase < 0) {
    phase += 1.0;
  }
  const double lift = phase < 0.4 ? std::sin(phase / 0.4 * std::numbers::pi) : 0.0;
  return TypingDot{2.2 * lift, 0.45 + 0.55 * lift};
}

}  // namespace doviridaz
