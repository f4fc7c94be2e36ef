#include "app/looks/effect_painter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/looks/fx_cache.h"

namespace looks {
namespace {

namespace ui = engine::ui;

struct Picture {
  std::vector<std::uint8_t> pixels;
  int changed = 0;  // pixels that are not fully transparent
};

Picture draw(EffectPainter& painter, double t, int w = 320, int h = 240) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  ui::Canvas canvas(cr);
  painter.paint(canvas, {double(w), double(h)}, t);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  Picture p;
  auto* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  p.pixels.assign(data, data + stride * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (data[y * stride + x * 4 + 3] != 0) ++p.changed;
  cairo_surface_destroy(surface);
  return p;
}

EffectPainter painterOf(ScreenEffect effect, std::uint32_t seed = 7, const std::string& caption = "hello") {
  ui::TextStyle style;
  style.size = 26;
  return EffectPainter(effect, seed, style, caption, nullptr);
}

TEST(EffectPainter, FramesAreAFunctionOfSeedAndProgress) {
  for (auto effect : allScreenEffects()) {
    auto a = painterOf(effect);
    auto b = painterOf(effect);
    auto first = draw(a, 0.5);
    EXPECT_EQ(first.pixels, draw(b, 0.5).pixels) << effectName(effect);
    EXPECT_GT(first.changed, 0) << effectName(effect);
    EXPECT_NE(first.pixels, draw(a, 0.55).pixels) << effectName(effect);
    auto other = painterOf(effect, 8);
    if (effect != ScreenEffect::spotlight) {
      EXPECT_NE(first.pixels, draw(other, 0.5).pixels) << effectName(effect);
    }
  }
}

TEST(EffectPainter, NothingIsLeftAtTheEnd) {
  for (auto effect : allScreenEffects()) {
    auto painter = painterOf(effect);
    EXPECT_EQ(draw(painter, 1).changed, 0) << effectName(effect);
  }
}

TEST(EffectPainter, SnowShowsFromTheStartAndSpotlightDarkensFirst) {
  auto snow = painterOf(ScreenEffect::snow);
  EXPECT_GT(draw(snow, 0.01).changed, 0);
  auto spotlight = painterOf(ScreenEffect::spotlight);
  auto early = draw(spotlight, 0.05);
  auto held = draw(spotlight, 0.5);
  // A corner pixel of the veil: a third of the way to full darkness, then full.
  EXPECT_NEAR(early.pixels[3], 0.78 * 255 / 3, 3);
  EXPECT_NEAR(held.pixels[3], 0.78 * 255, 2);
}

TEST(EffectPainter, EmojiFlightsAndRecipes) {
  int flights = 0;
  for (auto effect : allScreenEffects())
    flights += EffectPainter::hasEmojiFlight(effect) ? 1 : 0;
  EXPECT_EQ(flights, 10);
  EXPECT_FALSE(EffectPainter::hasEmojiFlight(ScreenEffect::confetti));
  EXPECT_TRUE(EffectPainter::hasEmojiFlight(ScreenEffect::party));
}

TEST(EffectPainter, SpritesFlyInsteadOfEmoji) {
  std::shared_ptr<cairo_surface_t> red(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 10),
                                       cairo_surface_destroy);
  cairo_t* cr = cairo_create(red.get());
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  EffectSprites::Source source{[] {
                                 return std::vector<std::string>{
                                     "assets/effects/balloons-h1.webp", "assets/effects/balloons-a1.webp",
                                     "assets/effects/balloons-a2.webp", "assets/effects/balloons-p3.webp",
                                     "assets/effects/balloons-x1.webp", "assets/effects/balloons-h.webp"};
                               },
                               [red](const std::string&) { return red; }};
  auto sprites = EffectSprites::load(ScreenEffect::balloons, source);
  ASSERT_TRUE(sprites);
  ASSERT_EQ(sprites->heroes.size(), 2u);
  EXPECT_EQ(sprites->heroes[0].frames, 6);
  EXPECT_EQ(sprites->heroes[1].frames, 6);
  EXPECT_EQ(sprites->swarm.size(), 1u);
  EXPECT_FALSE(EffectSprites::load(ScreenEffect::snow, source));

  const auto& strip = sprites->heroes[0];
  EXPECT_DOUBLE_EQ(strip.at(0, 0).left, 0);
  EXPECT_DOUBLE_EQ(strip.at(0, 0.125).left, 10);
  EXPECT_DOUBLE_EQ(strip.at(2, 0).left, 20);
  EXPECT_DOUBLE_EQ(strip.at(0, 0.75).left, 0);  // six frames later, round again

  ui::TextStyle style;
  EffectPainter painter(ScreenEffect::balloons, 3, style, "", sprites);
  auto picture = draw(painter, 0.5);
  EXPECT_GT(picture.changed, 0);
}

TEST(EffectSprites, KeepsTheLastThree) {
  int loads = 0;
  EffectSprites::setSource({[&loads] {
                              ++loads;
                              return std::vector<std::string>{};
                            },
                            [](const std::string&) { return std::shared_ptr<cairo_surface_t>(); }});
  for (auto e : {ScreenEffect::confetti, ScreenEffect::snow, ScreenEffect::hearts, ScreenEffect::wow})
    EffectSprites::of(e);
  EXPECT_EQ(EffectSprites::held(), 3u);
  EffectSprites::of(ScreenEffect::wow);
  EXPECT_EQ(loads, 4);
  EffectSprites::of(ScreenEffect::confetti);
  EXPECT_EQ(loads, 5);
  EffectSprites::setSource({});
}

TEST(FxCache, DrawsOncePerKeyAndTick) {
  FxCache::clear();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  cairo_t* cr = cairo_create(surface);
  ui::Canvas canvas(cr);
  int draws = 0;
  auto draw = [&draws](ui::Canvas& c, ui::Size s) {
    ++draws;
    c.fillRect({0, 0, s.width, s.height}, ui::Color{0, 0, 1, 1});
  };
  FxCache::paint(canvas, {32, 32}, {}, draw, "a", "still", 2);
  FxCache::paint(canvas, {32, 32}, {}, draw, "a", "still", 2);
  EXPECT_EQ(draws, 1);
  FxCache::paint(canvas, {32, 32}, {}, draw, "a", "1", 2);
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(FxCache::size(), 1u);
  for (int i = 0; i < 48; ++i)
    FxCache::paint(canvas, {4, 4}, {}, draw, "k" + std::to_string(i), "still", 1);
  EXPECT_EQ(FxCache::size(), 48u);
  draws = 0;
  FxCache::paint(canvas, {32, 32}, {}, draw, "a", "1", 2);
  EXPECT_EQ(draws, 1);  // the first picture was the least recently used, and went
  FxCache::clear();
  FxCache::paint(canvas, {0, 10}, {}, draw, "z", "still", 1);
  FxCache::paint(canvas, {5000, 5000}, {}, draw, "big", "still", 1);
  EXPECT_EQ(FxCache::size(), 0u);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace looks
