#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "app/looks/effect_catalogue.h"
#include "app/looks/effect_sprites.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace looks {

// A seeded generator of uniform reals in [0, 1): one seed always yields the same sequence.
class EffectRandom {
 public:
  explicit EffectRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  double next();
  int below(int n) { return static_cast<int>(next() * n); }

 private:
  std::uint64_t state_;
};

// Draws one frame of a running screen effect. A frame depends only on the effect, the run's progress t, the
// seed, the caption and the sprites: each frame draws its pieces afresh from the seed, so nothing but
// laid-out glyphs is carried between frames.
class EffectPainter {
 public:
  EffectPainter(ScreenEffect effect, std::uint32_t seed, engine::ui::TextStyle captionStyle,
                std::string caption, std::shared_ptr<const EffectSprites> sprites,
                bool captionHasColour = true);

  void paint(engine::ui::Canvas& canvas, engine::ui::Size size, double t);
  ScreenEffect effect() const { return effect_; }
  std::uint32_t seed() const { return seed_; }
  bool shouldRepaint(const EffectPainter& old) const { return old.effect_ != effect_ || old.seed_ != seed_; }
  // Whether the effect flies emoji when it has no sprites.
  static bool hasEmojiFlight(ScreenEffect effect);

 private:
  struct Frame;
  enum class Flight { rise, fall, burst };

  engine::ui::Paragraph& glyph(const std::string& text, double size = 40,
                               std::optional<engine::ui::Color> colour = std::nullopt);
  void emojiFlight(Frame& f, const std::vector<std::string>& emoji, Flight flight, int count);
  void spriteFlight(Frame& f, const std::vector<EffectSprite>& list, std::uint32_t seed, Flight flight,
                    int count, double minSize, double maxSize, double spin, double speed, double seconds);
  void recipe(Frame& f, EffectRandom& r);
  void confetti(Frame& f, EffectRandom& r);
  void balloons(Frame& f, EffectRandom& r);
  void rockets(Frame& f, EffectRandom& r, bool celebration);
  void hearts(Frame& f, EffectRandom& r);
  void snow(Frame& f, EffectRandom& r);
  void lasers(Frame& f, EffectRandom& r);
  void zelkos(Frame& f, EffectRandom& r);
  void echo(Frame& f, EffectRandom& r);
  void spotlight(Frame& f);

  ScreenEffect effect_;
  std::uint32_t seed_;
  engine::ui::TextStyle captionStyle_;
  std::string caption_;
  std::shared_ptr<const EffectSprites> sprites_;
  bool captionHasColour_;
  std::map<std::tuple<std::string, double, std::int64_t>, std::unique_ptr<engine::ui::Paragraph>> glyphs_;
  // Emoji glyphs drawn once into pictures: colour emoji are bitmaps, and scaling the font's own strikes on
  // every frame costs far more than copying a picture.
  std::map<std::string, std::shared_ptr<cairo_surface_t>> emojiPictures_;
};

}  // namespace looks
