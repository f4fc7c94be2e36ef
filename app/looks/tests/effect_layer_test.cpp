#include "app/looks/effect_layer.h"

#include <gtest/gtest.h>

#include <future>

#include "app/looks/effect_sprites.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace looks {
namespace {

namespace ui = engine::ui;

ui::Child page(EffectLayerHandle& handle) {
  auto layer = std::make_shared<EffectLayer>(handle, ui::TextStyle{});
  return std::make_shared<ui::Stack>(
      ui::Children{std::make_shared<ui::ColoredBox>(ui::Color{1, 1, 1, 1}), ui::Positioned::fill(layer)});
}

TEST(EffectLayer, PlaysOneEffectAndGoesIdle) {
  ui::Harness h({400, 300});
  EffectLayerHandle handle;
  h.pump(page(handle));
  EXPECT_TRUE(handle.attached());
  handle.play(ScreenEffect::confetti, "Congrats");
  EXPECT_FALSE(handle.running());  // the run starts once the sprite set has been looked up
  base::drain();
  h.advance(ui::ms(100));
  EXPECT_EQ(handle.running(), ScreenEffect::confetti);
  handle.play(ScreenEffect::hearts, "love you");
  base::drain();
  h.advance(ui::ms(100));
  EXPECT_EQ(handle.running(), ScreenEffect::hearts);
  h.advance(ui::ms(3800));
  EXPECT_EQ(handle.running(), ScreenEffect::hearts);  // the run restarted with the second effect
  h.advance(ui::ms(300));
  EXPECT_FALSE(handle.running());
}

TEST(EffectLayer, NothingPlaysWhenMotionIsReduced) {
  ui::Harness h({400, 300});
  auto media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  EffectLayerHandle handle;
  h.pump(page(handle));
  handle.play(ScreenEffect::snow, "");
  base::drain();
  h.advance(ui::ms(50));
  EXPECT_FALSE(handle.running());
}

TEST(EffectLayer, TapsPassThrough) {
  ui::Harness h({400, 300});
  EffectLayerHandle handle;
  h.pump(page(handle));
  handle.play(ScreenEffect::lasers, "");
  base::drain();
  h.advance(ui::ms(50));
  h.tap(ui::Offset{200, 150});  // reaches the page below without trouble
  EXPECT_EQ(handle.running(), ScreenEffect::lasers);
}

// The first effect's pictures are still being decoded when a second play comes: only the second runs,
// and the first one's late answer changes nothing.
TEST(EffectLayer, OnlyTheLatestPlayStartsARun) {
  std::shared_ptr<cairo_surface_t> dot(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4),
                                       cairo_surface_destroy);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  EffectSprites::setSource({[] { return std::vector<std::string>{"assets/effects/balloons-h1.webp"}; },
                            [dot, released](const std::string&) {
                              released.wait();
                              return dot;
                            }});
  ui::Harness h({400, 300});
  EffectLayerHandle handle;
  h.pump(page(handle));
  handle.play(ScreenEffect::balloons, "");
  handle.play(ScreenEffect::snow, "");
  base::runUntil([&] { return handle.running().has_value(); });
  h.advance(ui::ms(50));
  EXPECT_EQ(handle.running(), ScreenEffect::snow);
  release.set_value();
  auto balloons = EffectSprites::of(ScreenEffect::balloons);
  EXPECT_TRUE(base::runUntilDone(balloons));
  base::drain();
  h.advance(ui::ms(50));
  EXPECT_EQ(handle.running(), ScreenEffect::snow);
  EffectSprites::setSource({});
}

TEST(BubbleEntrance, Curves) {
  auto [slamScale, slamTurn] = BubbleEntrance::at(BubbleEffect::slam, 0);
  EXPECT_DOUBLE_EQ(slamScale, 2.4);
  EXPECT_DOUBLE_EQ(slamTurn, -0.12);
  auto rest = BubbleEntrance::at(BubbleEffect::slam, 1);
  EXPECT_NEAR(rest.first, 1, 1e-12);
  EXPECT_DOUBLE_EQ(BubbleEntrance::at(BubbleEffect::gentle, 0).first, 0.45);
  EXPECT_NEAR(BubbleEntrance::at(BubbleEffect::gentle, 1).first, 1, 1e-9);
  EXPECT_DOUBLE_EQ(BubbleEntrance::at(BubbleEffect::invisibleInk, 0.3).first, 1);
}

TEST(BubbleEntrance, ShownAtRestWithoutMotion) {
  ui::Harness h({400, 300});
  auto media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  h.pump(std::make_shared<BubbleEntrance>(BubbleEffect::slam, true,
                                          std::make_shared<ui::SizedBox>(100.0, 40.0)));
  h.pump();
  EXPECT_FALSE(h.byType<ui::Transform>().found());
}

}  // namespace
}  // namespace looks
