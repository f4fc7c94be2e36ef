#include "app/looks/effect_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/animation.h"

namespace looks {

namespace ui = engine::ui;

namespace {

constexpr double kPi = 3.14159265358979323846;

double clamp01(double x) {
  return std::clamp(x, 0.0, 1.0);
}

ui::Color argb(std::uint32_t v, double opacity = 1) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0,
          ((v >> 24) & 0xFF) / 255.0 * clamp01(opacity)};
}

const std::uint32_t kPaletteA[] = {0xFFFF5A5F, 0xFFFFB400, 0xFF00C2A8, 0xFF4F5BD5,
                                   0xFFB5279F, 0xFF2A9D4B, 0xFF4CC9F0};
const std::uint32_t kPaletteB[] = {0xFFFFD166, 0xFFFFB400, 0xFFFF8C42, 0xFFFFF1B8, 0xFFE63946};
const std::uint32_t kHearts[] = {0xFFFF3B5C, 0xFFFF6B8B, 0xFFE0245E, 0xFFFF8FA3};
const std::uint32_t kLasers[] = {0xFF39FF14, 0xFFFF2BD6, 0xFF2BD9FF, 0xFFFFE600};

const ui::Curve& easeIn() {
  static const ui::Curve c(0.42, 0, 1, 1);
  return c;
}
const ui::Curve& easeOutCubic() {
  static const ui::Curve c(0.215, 0.61, 0.355, 1);
  return c;
}
const ui::Curve& easeOutBack() {
  static const ui::Curve c(0.175, 0.885, 0.32, 1.275);
  return c;
}

struct Plan {
  int swarmFlight;  // 0 rise, 1 fall, 2 burst
  int swarmCount;
  int heroFlight;
  int heroCount;
  bool small;
};

const Plan kPlans[kScreenEffectCount] = {
    {1, 64, 0, 3, true},  {0, 14, 0, 4, false}, {2, 10, 0, 3, false}, {1, 16, 0, 3, false},
    {0, 24, 0, 4, false}, {0, 22, 0, 4, false}, {1, 56, 1, 3, true},  {2, 14, 0, 3, false},
    {0, 12, 0, 6, false}, {2, 28, 2, 3, false}, {1, 24, 1, 3, false}, {1, 20, 1, 3, false},
    {0, 18, 0, 4, false}, {0, 18, 0, 4, false}, {0, 14, 0, 5, false}, {1, 26, 0, 3, false},
    {1, 22, 1, 2, false}, {1, 24, 0, 4, false}, {0, 10, 0, 3, false}, {1, 10, 0, 2, false},
};

struct EmojiFlightRow {
  ScreenEffect effect;
  std::vector<std::string> emoji;
  int flight;
  int count;
};

const std::vector<EmojiFlightRow>& emojiFlights() {
  static const std::vector<EmojiFlightRow> rows = {
      {ScreenEffect::kisses, {"💋", "😘", "💋", "💕"}, 0, 26},
      {ScreenEffect::wow, {"🤩", "✨", "❗", "🤯", "⭐"}, 2, 34},
      {ScreenEffect::thanks, {"🙏", "💐", "🌸", "🌷", "✨"}, 1, 30},
      {ScreenEffect::goodNight, {"🌙", "⭐", "💤", "✨", "🌟"}, 1, 26},
      {ScreenEffect::goodMorning, {"☀\xEF\xB8\x8F", "🌤\xEF\xB8\x8F", "🌻", "☕", "🐦"}, 0, 24},
      {ScreenEffect::getWell, {"🌷", "💐", "🩹", "🍵", "💛"}, 0, 24},
      {ScreenEffect::bye, {"👋", "👋🏽", "👋🏻", "👋🏿"}, 0, 22},
      {ScreenEffect::hungry, {"🍕", "🍔", "🌮", "🍜", "🍟", "🍩"}, 1, 30},
      {ScreenEffect::sorry, {"🥺", "💧", "💙", "💧"}, 1, 28},
      {ScreenEffect::party, {"🪩", "🎶", "🕺", "💃", "✨"}, 1, 30},
  };
  return rows;
}

const EmojiFlightRow* emojiFlightOf(ScreenEffect effect) {
  for (const auto& row : emojiFlights())
    if (row.effect == effect) return &row;
  return nullptr;
}

// Graphemes of a caption, cut to a number of user-perceived characters (combining marks, joiners,
// variation selectors and skin tones stay with the character before them).
std::string cutGraphemes(const std::string& text, std::size_t most, bool& cut) {
  auto points = codePoints(text);
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    char32_t c = points[i];
    bool extends = (c >= 0x300 && c <= 0x36F) || c == 0x200D || c == 0xFE0F || c == 0xFE0E ||
                   (c >= 0x1F3FB && c <= 0x1F3FF) || (i > 0 && points[i - 1] == 0x200D);
    if (!extends) {
      if (count == most) {
        cut = true;
        return out;
      }
      ++count;
    }
    out += utf8Of(c);
  }
  cut = false;
  return out;
}

}  // namespace

double EffectRandom::next() {
  // splitmix64: small, fast and the same on every machine.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

struct EffectPainter::Frame {
  ui::Canvas& canvas;
  cairo_t* cr;
  double W;
  double H;
  double t;
  double fade;
};

EffectPainter::EffectPainter(ScreenEffect effect, std::uint32_t seed, ui::TextStyle captionStyle,
                             std::string caption, std::shared_ptr<const EffectSprites> sprites,
                             bool captionHasColour)
    : effect_(effect),
      seed_(seed & 0xFFFF),
      captionStyle_(std::move(captionStyle)),
      caption_(std::move(caption)),
      sprites_(std::move(sprites)),
      captionHasColour_(captionHasColour) {}

bool EffectPainter::hasEmojiFlight(ScreenEffect effect) {
  return emojiFlightOf(effect) != nullptr;
}

ui::Paragraph& EffectPainter::glyph(const std::string& text, double size, std::optional<ui::Color> colour) {
  std::int64_t colourKey = -1;
  if (colour)
    colourKey = (static_cast<std::int64_t>(std::lround(colour->a * 255)) << 24) |
                (std::lround(colour->r * 255) << 16) | (std::lround(colour->g * 255) << 8) |
                std::lround(colour->b * 255);
  auto key = std::make_tuple(text, size, colourKey);
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return *found->second;
  ui::TextStyle style = captionStyle_;
  style.size = size;
  style.height = 1.1;
  if (colour) style.color = *colour;
  ui::Paragraph::Options options;
  options.singleLine = true;
  options.direction = ui::TextDirection::ltr;
  auto paragraph = std::make_unique<ui::Paragraph>(text, style, options);
  paragraph->layout(std::numeric_limits<double>::infinity());
  auto& out = *paragraph;
  glyphs_[key] = std::move(paragraph);
  return out;
}

void EffectPainter::paint(ui::Canvas& canvas, ui::Size size, double t) {
  t = clamp01(t);
  Frame f{canvas, canvas.cairo(), size.width, size.height, t, t <= 0.88 ? 1.0 : clamp01((1 - t) / 0.12)};
  if (f.W <= 0 || f.H <= 0) return;
  EffectRandom r(seed_);
  const Plan& plan = kPlans[static_cast<int>(effect_)];
  if (!sprites_) {
    if (auto row = emojiFlightOf(effect_))
      emojiFlight(f, row->emoji, static_cast<Flight>(row->flight), row->count);
    else
      recipe(f, r);
    return;
  }
  switch (effect_) {
    case ScreenEffect::fireworks:
      rockets(f, r, false);
      break;
    case ScreenEffect::celebration:
      rockets(f, r, true);
      break;
    case ScreenEffect::lasers:
      lasers(f, r);
      break;
    case ScreenEffect::echo:
      echo(f, r);
      break;
    case ScreenEffect::spotlight:
      spotlight(f);
      break;
    default:
      break;
  }
  double seconds = effectDuration(effect_).count() * t / 1000.0;
  spriteFlight(f, sprites_->swarm, seed_ ^ 0x5bd1u, static_cast<Flight>(plan.swarmFlight), plan.swarmCount,
               plan.small ? 16 : 34, plan.small ? 34 : 62, plan.small ? 1.6 : 0.3, 1, seconds);
  spriteFlight(f, sprites_->heroes, seed_ ^ 0x2f6bu, static_cast<Flight>(plan.heroFlight), plan.heroCount, 96,
               148, 0.14, 0.72, seconds);
}

void EffectPainter::recipe(Frame& f, EffectRandom& r) {
  switch (effect_) {
    case ScreenEffect::confetti:
      confetti(f, r);
      break;
    case ScreenEffect::balloons:
      balloons(f, r);
      break;
    case ScreenEffect::fireworks:
      rockets(f, r, false);
      break;
    case ScreenEffect::celebration:
      rockets(f, r, true);
      break;
    case ScreenEffect::hearts:
      hearts(f, r);
      break;
    case ScreenEffect::snow:
      snow(f, r);
      break;
    case ScreenEffect::lasers:
      lasers(f, r);
      break;
    case ScreenEffect::zelkos:
      zelkos(f, r);
      break;
    case ScreenEffect::echo:
      echo(f, r);
      break;
    case ScreenEffect::spotlight:
      spotlight(f);
      break;
    default:
      break;
  }
}

namespace {

// Position, opacity and scale of one flying piece; none when it is not on screen.
struct Placed {
  double x, y, opacity, k, angle, size;
};

template <typename Draws>
std::optional<Placed> place(int flight, const Draws& u, double t, double fade, double W, double H,
                            double size, double across, double riseB, double riseC, double spin,
                            double speed) {
  double delay = 0.4 * u[1];
  if (flight == 2) delay *= 0.25;
  double p = (t - delay) * (0.8 + 0.6 * u[2]) * speed;
  if (p <= 0) return std::nullopt;
  double s = size;
  double phi = 2 * kPi * u[4];
  double x, y, opacity, k = 1;
  if (flight == 0) {
    x = across * W + 18 * std::sin(7 * p + phi);
    y = H + s - (riseB * s + H) * 1.15 * p;
    opacity = clamp01(1 - riseC * p) * fade;
  } else if (flight == 1) {
    x = across * W + 22 * std::sin(6 * p + phi);
    y = -s + (3 * s + H) * 1.1 * p;
    opacity = fade;
  } else {
    double e = easeOutCubic().transform(clamp01(1.6 * p));
    double reach = (0.25 + 0.55 * u[6]) * 0.6 * H;
    x = W / 2 + std::cos(2 * kPi * u[5]) * reach * e;
    y = H / 2 + std::sin(2 * kPi * u[5]) * reach * e;
    opacity = clamp01(1.2 - 1.1 * p) * fade;
    k = 0.4 + 0.9 * e;
  }
  if (y < -2 * s || y > H + 2 * s || opacity <= 0) return std::nullopt;
  return Placed{x, y, opacity, k, spin * std::sin(phi + 5 * p), s};
}

}  // namespace

void EffectPainter::emojiFlight(Frame& f, const std::vector<std::string>& emoji, Flight flight, int count) {
  EffectRandom r(seed_);
  for (int i = 0; i < count; ++i) {
    double u[7];
    for (double& v : u)
      v = r.next();
    double s = 26 + 30 * u[3];
    auto placed =
        place(static_cast<int>(flight), u, f.t, f.fade, f.W, f.H, s, 0.05 + 0.9 * u[0], 4, 0.3, 0.3, 1);
    if (!placed) continue;
    const std::string& text = emoji[i % emoji.size()];
    auto& g = glyph(text);
    auto& picture = emojiPictures_[text];
    constexpr double kDensity = 2;  // pixels per logical pixel: sharp up to the largest piece
    if (!picture) {
      int w = std::max(1, static_cast<int>(std::ceil(g.width() * kDensity)));
      int h = std::max(1, static_cast<int>(std::ceil(g.height() * kDensity)));
      picture.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
      cairo_t* pcr = cairo_create(picture.get());
      cairo_scale(pcr, kDensity, kDensity);
      ui::Canvas pc(pcr);
      pc.drawParagraph(g, {0, 0});
      cairo_destroy(pcr);
      cairo_surface_flush(picture.get());
    }
    cairo_save(f.cr);
    cairo_translate(f.cr, placed->x, placed->y);
    cairo_rotate(f.cr, placed->angle);
    double scale = placed->k * s / 40;
    cairo_scale(f.cr, scale / kDensity, scale / kDensity);
    double pw = cairo_image_surface_get_width(picture.get());
    double ph = cairo_image_surface_get_height(picture.get());
    cairo_set_source_surface(f.cr, picture.get(), -g.width() * kDensity / 2, -g.height() * kDensity / 2);
    cairo_rectangle(f.cr, -g.width() * kDensity / 2, -g.height() * kDensity / 2, pw, ph);
    cairo_clip(f.cr);
    cairo_paint_with_alpha(f.cr, std::min(1.0, placed->opacity));
    cairo_restore(f.cr);
  }
}

void EffectPainter::spriteFlight(Frame& f, const std::vector<EffectSprite>& list, std::uint32_t seed,
                                 Flight flight, int count, double minSize, double maxSize, double spin,
                                 double speed, double seconds) {
  if (list.empty()) return;
  EffectRandom r(seed);
  for (int i = 0; i < count; ++i) {
    double u[7];
    for (double& v : u)
      v = r.next();
    double s = minSize + (maxSize - minSize) * u[3];
    auto placed = place(static_cast<int>(flight), u, f.t, f.fade, f.W, f.H, s, 0.07 + 0.86 * u[0], 3, 0.25,
                        spin, speed);
    if (!placed) continue;
    const auto& sprite = list[i % list.size()];
    if (!sprite.image) continue;
    ui::Rect src = sprite.at(2 * i, seconds);
    double m = std::max(src.width, src.height);
    if (m <= 0) continue;
    double dw = s * placed->k * src.width / m;
    double dh = s * placed->k * src.height / m;
    cairo_save(f.cr);
    cairo_translate(f.cr, placed->x, placed->y);
    cairo_rotate(f.cr, placed->angle);
    cairo_rectangle(f.cr, -dw / 2, -dh / 2, dw, dh);
    cairo_clip(f.cr);
    cairo_translate(f.cr, -dw / 2, -dh / 2);
    cairo_scale(f.cr, dw / src.width, dh / src.height);
    cairo_set_source_surface(f.cr, sprite.image.get(), -src.left, 0);
    cairo_pattern_set_filter(cairo_get_source(f.cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(f.cr, placed->opacity);
    cairo_restore(f.cr);
  }
}

void EffectPainter::confetti(Frame& f, EffectRandom& r) {
  for (int i = 0; i < 140; ++i) {
    double u[7];
    for (double& v : u)
      v = r.next();
    int colour = r.below(7);
    double p = (f.t - 0.35 * u[1]) * (0.9 + 0.8 * u[2]);
    if (p <= 0) continue;
    double y = 1.25 * p * (f.H + 60) - 20;
    if (y > f.H + 20) continue;
    double phi = 2 * kPi * u[4];
    double x = u[0] * f.W + std::sin(9 * p + phi) * (10 + 26 * u[3]);
    double d = 6 + 6 * u[6];
    double h = d * (0.45 + 0.6 * std::fabs(std::cos(2 * phi + 14 * p)));
    cairo_save(f.cr);
    cairo_translate(f.cr, x, y);
    cairo_rotate(f.cr, (u[5] - 0.5) * 16 * p + phi);
    f.canvas.fillRect({-d / 2, -h / 2, d, h}, argb(kPaletteA[colour], f.fade));
    cairo_restore(f.cr);
  }
}

void EffectPainter::balloons(Frame& f, EffectRandom& r) {
  for (int i = 0; i < 16; ++i) {
    double u[5];
    for (double& v : u)
      v = r.next();
    int colour = r.below(7);
    double p = (f.t - 0.4 * u[1]) * (0.9 + 0.5 * u[2]);
    if (p <= 0) continue;
    double phi = 2 * kPi * u[4];
    double x = (0.06 + 0.88 * u[0]) * f.W + 14 * std::sin(6 * p + phi);
    double a = 24 + 16 * u[3];
    double cy = f.H + 2 * a - (6 * a + f.H) * 1.2 * p;
    double b = cy + 1.05 * a;
    if (cy + 3 * a < 0) continue;  // wholly above the top edge
    ui::Path string;
    string.moveTo(x, b + 5).quadTo(x + 8 * std::sin(phi + 10 * p), b + a, x, b + 2 * a);
    f.canvas.strokePath(string, argb(0xFF9A9AA2, 0.8 * f.fade), 1.2);
    auto body = argb(kPaletteA[colour], 0.92 * f.fade);
    ui::Path oval;
    oval.addOval({x - 0.85 * a, cy - 1.05 * a, 1.7 * a, 2.1 * a});
    f.canvas.fillPath(oval, body);
    ui::Path knot;
    knot.moveTo(x - 5, b + 6).lineTo(x + 5, b + 6).lineTo(x, b - 2).close();
    f.canvas.fillPath(knot, body);
    ui::Path shine;
    shine.addOval({x - 0.32 * a - 0.17 * a, cy - 0.42 * a - 0.26 * a, 0.34 * a, 0.52 * a});
    f.canvas.fillPath(shine, ui::Color{1, 1, 1, 0.35 * f.fade});
  }
}

void EffectPainter::rockets(Frame& f, EffectRandom& r, bool celebration) {
  const std::uint32_t* palette = celebration ? kPaletteB : kPaletteA;
  int paletteSize = celebration ? 5 : 7;
  int n = celebration ? 12 : 7;
  cairo_set_line_cap(f.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(f.cr, 2.6);
  for (int i = 0; i < n; ++i) {
    double u1 = r.next(), u2 = r.next(), u3 = r.next();
    int colour = r.below(paletteSize);
    double u4 = r.next();
    int k = 26 + r.below(10);
    std::vector<double> aj(k), lj(k);
    for (double& v : aj)
      v = r.next();
    for (double& v : lj)
      v = r.next();
    double s = 0.72 * i / n + 0.05 * u3;
    double q = (f.t - s) / 0.34;
    if (!(q > 0 && q < 1)) continue;
    double e = easeOutCubic().transform(q);
    double g = easeIn().transform(q);
    double cx = (0.15 + 0.7 * u1) * f.W;
    double cy = (0.12 + 0.45 * u2) * f.H;
    auto c = argb(palette[colour], (1 - g) * f.fade);
    cairo_set_source_rgba(f.cr, c.r, c.g, c.b, c.a);
    for (int j = 0; j < k; ++j) {
      double theta = 2 * kPi * j / k + 0.2 * aj[j];
      double L = (0.16 + 0.12 * u4) * f.W * (0.7 + 0.5 * lj[j]);
      cairo_move_to(f.cr, cx + 0.78 * std::cos(theta) * L * e,
                    cy + 0.78 * std::sin(theta) * L * e + 36 * q * q);
      cairo_line_to(f.cr, cx + std::cos(theta) * L * e, cy + std::sin(theta) * L * e + 46 * q * q);
    }
    cairo_stroke(f.cr);
    if (q < 0.12) {
      cairo_arc(f.cr, cx, cy, 2 + 14 * (1 - q / 0.12), 0, 2 * kPi);
      cairo_set_source_rgba(f.cr, 1, 1, 1, 0.8 * f.fade);
      cairo_fill(f.cr);
    }
  }
}

void EffectPainter::hearts(Frame& f, EffectRandom& r) {
  for (int i = 0; i < 30; ++i) {
    double u[5];
    for (double& v : u)
      v = r.next();
    int colour = r.below(4);
    double p = (f.t - 0.45 * u[1]) * (0.8 + 0.7 * u[2]);
    if (p <= 0) continue;
    double phi = 2 * kPi * u[4];
    double x = (0.05 + 0.9 * u[0]) * f.W + 18 * std::sin(7 * p + phi);
    double s = 14 + 22 * u[3];
    double y = f.H + s - (4 * s + f.H) * 1.15 * p;
    if (y < -2 * s) continue;
    double z = easeOutBack().transform(clamp01(5 * p));
    cairo_save(f.cr);
    cairo_translate(f.cr, x, y);
    cairo_rotate(f.cr, 0.25 * std::sin(phi + 5 * p));
    cairo_scale(f.cr, z, z);
    ui::Path heart;
    heart.moveTo(0, 0.35 * s)
        .cubicTo(-1.1 * s, -0.35 * s, -0.45 * s, -s, 0, -0.42 * s)
        .cubicTo(0.45 * s, -s, 1.1 * s, -0.35 * s, 0, 0.35 * s)
        .close();
    f.canvas.fillPath(heart, argb(kHearts[colour], clamp01(0.9 - 0.35 * p) * f.fade));
    cairo_restore(f.cr);
  }
}

void EffectPainter::snow(Frame& f, EffectRandom& r) {
  double fadeIn = clamp01(f.t / 0.08);
  auto halo = argb(0xFF9DB4D6, 0.55 * f.fade * fadeIn);
  for (int i = 0; i < 110; ++i) {
    double u[5];
    for (double& v : u)
      v = r.next();
    double v = 0.5 + 0.7 * u[2];
    double y = std::fmod(u[1] + 1.4 * f.t * v, 1.0) * (f.H + 20) - 10;
    double x = u[0] * f.W + 16 * std::sin(2 * kPi * u[4] + 8 * f.t * v);
    double radius = 1.5 + 3.2 * u[3];
    cairo_arc(f.cr, x, y, radius + 0.8, 0, 2 * kPi);
    cairo_set_source_rgba(f.cr, halo.r, halo.g, halo.b, halo.a);
    cairo_fill(f.cr);
    cairo_arc(f.cr, x, y, radius, 0, 2 * kPi);
    cairo_set_source_rgba(f.cr, 1, 1, 1, 0.95 * f.fade * fadeIn);
    cairo_fill(f.cr);
  }
}

void EffectPainter::lasers(Frame& f, EffectRandom& r) {
  cairo_set_line_cap(f.cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 12; ++i) {
    double u[4];
    for (double& v : u)
      v = r.next();
    double phi = 2 * kPi * u[3];
    double alpha =
        kPi / 2 + 1.6 * (u[0] - 0.5) + (0.35 + 0.5 * u[1]) * std::sin((3 + 5 * u[2]) * kPi * f.t + phi);
    double ex = f.W / 2 + 1.4 * f.H * std::cos(alpha);
    double ey = -10 + 1.4 * f.H * std::sin(alpha);
    double flicker = 0.55 + 0.45 * std::fabs(std::sin(phi + 40 * f.t));
    auto colour = argb(kLasers[i % 4]);
    for (auto [width, opacity] : {std::pair{10.0, 0.16}, std::pair{2.2, 0.85}}) {
      cairo_move_to(f.cr, f.W / 2, -10);
      cairo_line_to(f.cr, ex, ey);
      cairo_set_line_width(f.cr, width);
      cairo_set_source_rgba(f.cr, colour.r, colour.g, colour.b, clamp01(opacity * f.fade * flicker));
      cairo_stroke(f.cr);
    }
  }
}

void EffectPainter::zelkos(Frame& f, EffectRandom& r) {
  for (int i = 0; i < 14; ++i) {
    double u[5];
    for (double& v : u)
      v = r.next();
    double p = (f.t - 0.4 * u[1]) * (0.8 + 0.5 * u[2]);
    if (p <= 0) continue;
    double w = std::sin(2 * kPi * u[4] + 6 * p);
    double o = clamp01(0.92 - 0.3 * p) * f.fade;
    double x = (0.08 + 0.84 * u[0]) * f.W + 22 * w;
    double s = 34 + 34 * u[3];
    double y = f.H + s - (4 * s + f.H) * 1.15 * p;
    if (y < -2 * s) continue;
    double h = s / 2;
    cairo_save(f.cr);
    cairo_translate(f.cr, x, y);
    cairo_rotate(f.cr, 0.14 * w);
    ui::Path figure;
    figure.moveTo(-h, 0.62 * s).lineTo(-h, -0.12 * s);
    figure.arc(0, -0.12 * s, h, kPi, 2 * kPi);
    figure.lineTo(h, 0.62 * s)
        .quadTo(0.66 * h, 0.42 * s, 0.33 * h, 0.62 * s)
        .quadTo(0, 0.42 * s, -0.33 * h, 0.62 * s)
        .quadTo(-0.66 * h, 0.42 * s, -h, 0.62 * s)
        .close();
    f.canvas.strokePath(figure, argb(0xFF8C95FF, 0.55 * o), 3);
    f.canvas.fillPath(figure, ui::Color{1, 1, 1, o});
    ui::Path eyes;
    eyes.addOval({-0.16 * s - 0.065 * s, -0.12 * s - 0.095 * s, 0.13 * s, 0.19 * s});
    eyes.addOval({0.16 * s - 0.065 * s, -0.12 * s - 0.095 * s, 0.13 * s, 0.19 * s});
    f.canvas.fillPath(eyes, argb(0xFF1C1C22, o));
    cairo_restore(f.cr);
  }
}

void EffectPainter::echo(Frame& f, EffectRandom& r) {
  std::string text;
  bool gap = false;
  for (char c : caption_) {
    if (c == '\n' || c == '\r') {
      text += ' ';
      gap = true;
      continue;
    }
    text += c;
  }
  (void)gap;
  auto first = text.find_first_not_of(" \t\n\r");
  auto last = text.find_last_not_of(" \t\n\r");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  if (text.empty()) text = "👻";
  bool cut = false;
  text = cutGraphemes(text, 28, cut);
  if (cut) text += "…";
  auto colour = captionHasColour_ ? captionStyle_.color : argb(0xFF111111);
  auto& g = glyph(text, 26, colour);
  for (int i = 0; i < 26; ++i) {
    double u[4];
    for (double& v : u)
      v = r.next();
    double p = (f.t - 0.45 * u[1]) * (0.8 + 0.7 * u[2]);
    if (p <= 0) continue;
    double k = 0.35 + 1.1 * u[3];
    double opacity = clamp01((0.25 + 0.45 * k) * f.fade * (1 - 0.3 * p));
    double y = 40 + f.H - 1.2 * p * (f.H + 160);
    double w = g.width() * k;
    double x = u[0] * (f.W + w) - w;
    if (opacity <= 0 || y + g.height() * k < 0) continue;
    cairo_save(f.cr);
    cairo_translate(f.cr, x, y);
    cairo_scale(f.cr, k, k);
    cairo_rectangle(f.cr, 0, 0, g.width(), g.height());
    cairo_clip(f.cr);
    f.canvas.saveLayer(opacity);
    f.canvas.drawParagraph(g, {0, 0});
    f.canvas.restoreLayer();
    cairo_restore(f.cr);
  }
}

void EffectPainter::spotlight(Frame& f) {
  double v = f.t < 0.15 ? f.t / 0.15 : f.t <= 0.8 ? 1 : clamp01((1 - f.t) / 0.2);
  double cx = 0.5 * f.W;
  double cy = 0.78 * f.H;
  double radius = f.W * (0.46 + 0.03 * std::sin(4 * kPi * f.t));
  // The dark veil with a soft round hole cut out of it. Only the ring where the hole fades needs the
  // gradient: outside the rim the veil is solid, inside 72% of the radius there is nothing to draw.
  double veil = 0.78 * v;
  if (veil <= 0) return;
  cairo_save(f.cr);
  cairo_set_fill_rule(f.cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(f.cr, 0, 0, f.W, f.H);
  cairo_new_sub_path(f.cr);
  cairo_arc(f.cr, cx, cy, radius, 0, 2 * kPi);
  cairo_set_source_rgba(f.cr, 0, 0, 0, veil);
  cairo_fill(f.cr);
  cairo_pattern_t* light = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_add_color_stop_rgba(light, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(light, 0.72, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, veil);
  cairo_arc(f.cr, cx, cy, radius, 0, 2 * kPi);
  cairo_new_sub_path(f.cr);
  cairo_arc(f.cr, cx, cy, 0.72 * radius, 0, 2 * kPi);
  cairo_set_source(f.cr, light);
  cairo_fill(f.cr);
  cairo_pattern_destroy(light);
  cairo_restore(f.cr);
}

}  // namespace looks
