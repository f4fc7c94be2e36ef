#include "app/looks/effect_painter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "app/looks/fx_cache.h"
#include "base/main_loop.h"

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

// Six effects mid-run on one sheet, for a person to look at: build/looks_effects.png.
TEST(EffectPainter, WritesAPicture) {
  const ScreenEffect shown[] = {ScreenEffect::confetti, ScreenEffect::fireworks, ScreenEffect::hearts,
                                ScreenEffect::zelkos,   ScreenEffect::party,     ScreenEffect::spotlight};
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 480);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
  cairo_paint(cr);
  for (int i = 0; i < 6; ++i) {
    cairo_save(cr);
    cairo_translate(cr, (i % 3) * 320, (i / 3) * 240);
    cairo_rectangle(cr, 0, 0, 320, 240);
    cairo_clip(cr);
    ui::Canvas canvas(cr);
    auto painter = painterOf(shown[i], 99, "Happy birthday");
    painter.paint(canvas, {320, 240}, 0.45);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  EXPECT_EQ(cairo_surface_write_to_png(sheet, (std::string(ZELKO_BINARY_DIR) + "/looks_effects.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(sheet);
}

TEST(EffectSprites, KeepsTheLastThree) {
  std::atomic<int> loads = 0;
  EffectSprites::setSource({[&loads] {
                              ++loads;
                              return std::vector<std::string>{};
                            },
                            [](const std::string&) { return std::shared_ptr<cairo_surface_t>(); }});
  std::vector<base::Task<std::shared_ptr<const EffectSprites>>> asked;
  for (auto e : {ScreenEffect::confetti, ScreenEffect::snow, ScreenEffect::hearts, ScreenEffect::wow})
    asked.push_back(EffectSprites::of(e));
  EXPECT_EQ(EffectSprites::held(), 3u);
  asked.push_back(EffectSprites::of(ScreenEffect::wow));
  EXPECT_EQ(asked.back().state(), asked[3].state());  // the same result, shared while still pending
  asked.push_back(EffectSprites::of(ScreenEffect::confetti));
  for (auto& task : asked)
    EXPECT_EQ(base::runUntilDone(task), nullptr);
  EXPECT_EQ(loads, 5);
  EffectSprites::setSource({});
}

// Pictures are read and decoded on a worker; digits order the sprites by value, however many there are.
TEST(EffectSprites, DecodeAsideAndOrderByValue) {
  std::shared_ptr<cairo_surface_t> dot(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4),
                                       cairo_surface_destroy);
  std::mutex m;
  std::vector<std::string> decoded;
  std::set<std::thread::id> threads;
  EffectSprites::setSource({[] {
                              return std::vector<std::string>{
                                  "assets/effects/party-p10.webp", "assets/effects/party-p9.webp",
                                  "assets/effects/party-p00000000000000000001.webp"};
                            },
                            [&](const std::string& path) {
                              std::lock_guard<std::mutex> lock(m);
                              decoded.push_back(path);
                              threads.insert(std::this_thread::get_id());
                              return dot;
                            }});
  auto sprites = base::runUntilDone(EffectSprites::of(ScreenEffect::party));
  ASSERT_TRUE(sprites);
  EXPECT_EQ(sprites->swarm.size(), 3u);
  EXPECT_EQ(decoded,
            (std::vector<std::string>{"assets/effects/party-p00000000000000000001.webp",
                                      "assets/effects/party-p9.webp", "assets/effects/party-p10.webp"}));
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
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
