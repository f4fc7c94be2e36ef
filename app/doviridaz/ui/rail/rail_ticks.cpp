#include "app/doviridaz/ui/rail/rail_ticks.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace doviridaz::rail {

namespace {

std::vector<double> densities(const std::vector<RailMark>& marks) {
  std::vector<double> out(marks.size());
  std::size_t i = 0, j = 0;
  const std::size_t n = marks.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::int64_t t = marks[k].time;
    while (i < k && marks[i].time - t > kBusyWindowMs)
      ++i;
    if (j < k) j = k;
    while (j + 1 < n && t - marks[j + 1].time <= kBusyWindowMs)
      ++j;
    out[k] = std::clamp(static_cast<double>(j - i) / 8.0, 0.0, 1.0);
  }
  return out;
}

}  // namespace

std::vector<RailTick> ticksOf(const std::vector<RailMark>& marks, int most) {
  if (marks.empty() || most < 1) return {};
  const auto busy = densities(marks);
  const std::size_t n = marks.size();
  std::vector<RailTick> out;
  if (n <= static_cast<std::size_t>(most)) {
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
      out.push_back({marks[k].address, marks[k].mine, busy[k], marks[k].line});
    return out;
  }
  const std::size_t m = static_cast<std::size_t>(most);
  out.reserve(m);
  for (std::size_t b = 0; b < m; ++b) {
    const std::size_t from = b * n / m;
    const std::size_t to = std::max(from + 1, (b + 1) * n / m);
    double sum = 0;
    bool allLines = true;
    std::map<std::string, int> counts;
    std::vector<std::size_t> firstOf;  // first mark index of each sender, in bucket order
    for (std::size_t k = from; k < to; ++k) {
      sum += busy[k];
      if (marks[k].line) continue;
      allLines = false;
      if (counts[marks[k].address]++ == 0) firstOf.push_back(k);
    }
    RailTick tick;
    tick.density = sum / static_cast<double>(to - from);
    tick.line = allLines;
    if (allLines) {
      tick.address = marks[from].address;
      tick.mine = marks[from].mine;
    } else {
      std::size_t best = firstOf.front();
      for (auto k : firstOf)
        if (counts[marks[k].address] > counts[marks[best].address]) best = k;
      tick.address = marks[best].address;
      tick.mine = marks[best].mine;
    }
    out.push_back(tick);
  }
  return out;
}

double erf(double x) {
  if (x < 0) return -erf(-x);
  const double t = 1 / (1 + 0.3275911 * x);
  const double poly =
      ((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t;
  return 1 - poly * std::exp(-x * x);
}

double swollen(double d, double amount) {
  return d + amount * kReach * erf(d / 31.112698372208094);
}

TickLine lineOf(int index, double offset, double height, const std::optional<RailSwell>& swell) {
  const double rest = height - (index + 0.5) * kPitch + offset;
  if (!swell) return {1, rest};
  const double d = rest - swell->y;
  return {1 + swell->amount * kPeak * std::exp(-d * d / 968), swell->y + swollen(d, swell->amount)};
}

std::vector<Stroke> strokesOf(const std::vector<RailTick>& ticks, double height, const RailPlace& place,
                              const std::optional<RailSwell>& swell, const RailPalette& palette) {
  std::vector<Stroke> out;
  if (ticks.empty()) return out;
  const int n = static_cast<int>(ticks.size());
  const int first = std::max(0, static_cast<int>(std::floor(place.offset / kPitch)) - kSpare);
  const int last = std::min(n - 1, static_cast<int>(std::ceil((place.offset + height) / kPitch)) + kSpare);
  for (int i = first; i <= last; ++i) {
    const auto& tick = ticks[static_cast<std::size_t>(i)];
    const auto line = lineOf(i, place.offset, height, swell);
    if (line.y < 0 || line.y > height) continue;
    const double g = line.scale - 1;
    Stroke s;
    s.y = line.y;
    s.width = 3.2 * (1 + 0.6 * g);
    if (tick.line) {
      s.color = palette.lineInk;
    } else if (tick.mine) {
      s.color = palette.mineInk;
    } else {
      auto found = palette.senderInks.find(tick.address);
      s.color = found != palette.senderInks.end() ? found->second : palette.accent;
    }
    const bool inView = i + 1 > place.start && i < place.end;
    s.opacity = inView ? 1.0 : (tick.line ? 0.28 : 0.42);
    const double length = tick.line ? 8 : 8 + 10 * tick.density;
    if (tick.line || !tick.mine) {
      s.x0 = 2 - g * length;
      s.x1 = 2 + length;
    } else {
      s.x0 = 22 - length - g * length;
      s.x1 = 22;
    }
    out.push_back(s);
  }
  return out;
}

void paintRail(engine::ui::Canvas& canvas, engine::ui::Size size, double height,
               const std::vector<Stroke>& strokes) {
  cairo_t* cr = canvas.cairo();
  cairo_save(cr);
  cairo_translate(cr, size.width - kTrackWidth - 4, (size.height - height) / 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const auto& s : strokes) {
    cairo_set_source_rgba(cr, s.color.r, s.color.g, s.color.b, s.opacity);
    cairo_set_line_width(cr, s.width);
    cairo_move_to(cr, s.x0, s.y);
    cairo_line_to(cr, s.x1, s.y);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace doviridaz::rail
