#pragma once

namespace doviridaz {

// Where one of the three typing dots stands at a moment of their 1100 ms beat.
struct TypingDot {
  double rise = 0;     // logical pixels up
  double opacity = 0;  // 0.45 at rest
};

inline constexpr int kTypingBeatMs = 1100;

// Dot `index` (0..2) at beat value `beat` (0..1); with reduced motion the beat stays 0.
TypingDot typingDot(int index, double beat);

}  // namespace doviridaz
