#include "app/looks/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace looks {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// One note: start and length in seconds, pitch in hertz (a glide to `to` when set), loudness 0..1.
struct Note {
  double at;
  double length;
  double hz;
  double to = 0;
  double level = 0.5;
};

std::vector<std::uint8_t> render(const std::vector<Note>& notes) {
  double end = 0;
  for (const auto& n : notes)
    end = std::max(end, n.at + n.length);
  auto count = static_cast<std::size_t>(std::ceil((end + 0.02) * kRate));
  std::vector<double> mix(count, 0.0);
  for (const auto& n : notes) {
    auto first = static_cast<std::size_t>(n.at * kRate);
    auto samples = static_cast<std::size_t>(n.length * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < samples && first + i < count; ++i) {
      double u = static_cast<double>(i) / samples;
      double hz = n.to > 0 ? n.hz + (n.to - n.hz) * u : n.hz;
      phase += 2 * kPi * hz / kRate;
      // A soft bell: quick attack, exponential decay, a quieter octave above for colour.
      double envelope = std::min(1.0, i / (0.006 * kRate)) * std::exp(-4.0 * u);
      mix[first + i] += n.level * envelope * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase));
    }
  }
  std::vector<std::uint8_t> wav;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    wav.push_back(static_cast<std::uint8_t>(v));
    wav.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; ++i)
      wav.push_back(static_cast<std::uint8_t>(s[i]));
  };
  auto dataBytes = static_cast<std::uint32_t>(count * 2);
  text("RIFF");
  put32(36 + dataBytes);
  text("WAVE");
  text("fmt ");
  put32(16);
  put16(1);
  put16(1);
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  text("data");
  put32(dataBytes);
  for (double v : mix)
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 30000)));
  return wav;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> synthesisedSound(const std::string& name) {
  static const std::map<std::string, std::vector<Note>> recipes = {
      {"incoming-call", {{0, 0.35, 660}, {0.18, 0.35, 880}, {0.6, 0.35, 660}, {0.78, 0.35, 880}}},
      {"outgoing-call", {{0, 0.5, 440}, {0, 0.5, 480, 0, 0.3}}},
      {"mute", {{0, 0.09, 700, 500}}},
      {"unmute", {{0, 0.09, 500, 700}}},
      {"deafen", {{0, 0.09, 600, 380}, {0.08, 0.09, 420, 300}}},
      {"undeafen", {{0, 0.09, 380, 600}, {0.08, 0.09, 520, 760}}},
      {"user-joined", {{0, 0.16, 523}, {0.1, 0.22, 784}}},
      {"connected", {{0, 0.14, 587}, {0.09, 0.14, 740}, {0.18, 0.24, 880}}},
      {"disconnected", {{0, 0.14, 880}, {0.09, 0.14, 740}, {0.18, 0.24, 587}}},
      {"user-moved", {{0, 0.12, 660}, {0.08, 0.16, 660, 0, 0.3}}},
      {"ptt-on", {{0, 0.05, 1000, 0, 0.35}}},
      {"ptt-off", {{0, 0.05, 800, 0, 0.35}}},
      {"stream-started", {{0, 0.12, 440}, {0.08, 0.12, 554}, {0.16, 0.2, 659}}},
      {"stream-ended", {{0, 0.12, 659}, {0.08, 0.12, 554}, {0.16, 0.2, 440}}},
      {"new-message", {{0, 0.12, 988}, {0.07, 0.2, 1319}}},
      {"error", {{0, 0.16, 220, 180}, {0.14, 0.2, 196, 150}}},
      {"notification", {{0, 0.2, 1047, 0, 0.4}}},
  };
  auto found = recipes.find(name);
  if (found == recipes.end()) return std::nullopt;
  return render(found->second);
}

}  // namespace looks
