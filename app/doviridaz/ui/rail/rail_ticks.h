#pragma once

// The chat rail's map of a conversation: one short tick per message, newest at the bottom, drawn longer
// where the conversation was busy, and spread apart around the pointer by a fisheye swell.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"

namespace doviridaz {

struct RailMark {
  std::int64_t time = 0;  // ms since the epoch
  std::string address;    // "me" for the user's own, empty for lines
  bool mine = false;
  std::string text;
  bool line = false;
};

struct RailTick {
  std::string address;
  bool mine = false;
  double density = 0;
  bool line = false;
  bool operator==(const RailTick&) const = default;
};

struct RailSwell {
  double amount = 0;
  double y = 0;
};

namespace rail {

constexpr double kPitch = 6;
constexpr std::int64_t kBusyWindowMs = 300000;
constexpr double kSigma = 22;
constexpr double kPeak = 1.4;
constexpr double kReach = 38.602075429317395;  // kPeak * kSigma * sqrt(pi / 2)
constexpr int kSpare = 8;
constexpr double kTrackWidth = 24;

// Marks newest first; `most` below the number of marks groups them into that many buckets.
std::vector<RailTick> ticksOf(const std::vector<RailMark>& marks, int most);
double erf(double x);
double swollen(double d, double amount);

struct TickLine {
  double scale = 1;
  double y = 0;
};
TickLine lineOf(int index, double offset, double height, const std::optional<RailSwell>& swell);

// One painted stroke, in track coordinates.
struct Stroke {
  double x0 = 0, x1 = 0, y = 0, width = 0, opacity = 1;
  engine::ui::Color color;
};

struct RailPalette {
  engine::ui::Color accent;
  engine::ui::Color mineInk;
  engine::ui::Color lineInk;
  std::map<std::string, engine::ui::Color> senderInks;
};

struct RailPlace {
  double offset = 0;
  double start = 0;  // the visible range, in fractional tick indices
  double end = 0;
};

// The strokes of the ticks near the visible track (8 spare on each side), skipping those outside it.
std::vector<Stroke> strokesOf(const std::vector<RailTick>& ticks, double height, const RailPlace& place,
                              const std::optional<RailSwell>& swell, const RailPalette& palette);

// Paints the strokes on a canvas laid out around the track (the track's top left at width - 28, centred).
void paintRail(engine::ui::Canvas& canvas, engine::ui::Size size, double height,
               const std::vector<Stroke>& strokes);

}  // namespace rail
}  // namespace doviridaz
