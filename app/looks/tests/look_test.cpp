#include "app/looks/look.h"

#include <gtest/gtest.h>

#include "app/looks/custom_theme.h"
#include "app/looks/rgb.h"

namespace looks {
namespace {

TEST(Look, PacksBasesAndOffered) {
  EXPECT_TRUE(Look(Look::sharp).packs().empty());
  EXPECT_EQ(Look(Look::zelko).packs(), (std::vector<Look>{Look::mist, Look::lamplight}));
  EXPECT_EQ(Look::offered(), (std::vector<Look>{Look::zelko, Look::sharp}));
  EXPECT_TRUE(Look(Look::mist).isPack());
  EXPECT_FALSE(Look(Look::sharp).isPack());
  EXPECT_EQ(Look::named(""), Look::zelko);
  EXPECT_EQ(Look::named("Sharp"), Look::zelko);
  EXPECT_EQ(Look::named("lamplight"), Look::lamplight);
}

TEST(Look, LastPackUnderABaseLook) {
  MemoryChoices state;
  state.values["look_pack_sharp"] = "mist";
  EXPECT_EQ(Look::last(state, Look::sharp), Look::sharp);
  state.values["look_pack_zelko"] = "mist";
  EXPECT_EQ(Look::last(state, Look::zelko), Look::mist);
  state.values["look_pack_zelko"] = "sharp";
  EXPECT_EQ(Look::last(state, Look::zelko), Look::zelko);
}

TEST(Look, AttributesFollowTheModesALookHas) {
  EXPECT_EQ(Look(Look::mist).attrs("desktop", "dark"),
            (vendrel::Attrs{{"platform", "desktop"}, {"theme", "light"}, {"theme-preset", "mist"}}));
  EXPECT_EQ(Look(Look::zelko).attrs("mobile", std::nullopt), (vendrel::Attrs{{"platform", "mobile"}}));
  EXPECT_EQ(Look(Look::sharp).attrs("desktop", std::nullopt),
            (vendrel::Attrs{{"platform", "desktop"}, {"theme-preset", "sharp"}}));
}

TEST(Look, ContrastFollowsWcag) {
  EXPECT_NEAR(contrast(Rgb{0, 0, 0}, Rgb{255, 255, 255}), 21, 1e-9);
  EXPECT_NEAR(contrast(Rgb{0x77, 0x77, 0x77}, Rgb{255, 255, 255}), 4.48, 0.01);
  EXPECT_DOUBLE_EQ(contrast(Rgb{1, 2, 3}, Rgb{1, 2, 3}), 1);
}

TEST(Look, SettleMovesOffRetiredLooks) {
  MemoryChoices state;
  state.values = {{"look", "dialup"}, {"bubble", "theme"}, {"bubble_before_look", "red"}};
  Look::settle(state);
  EXPECT_EQ(state.values["look"], "zelko");
  EXPECT_EQ(state.values["theme_bubble"], "white");
  EXPECT_EQ(state.values["bubble"], "red");

  MemoryChoices plain;
  plain.values = {{"look", "runestone"}, {"bubble", "theme"}};
  Look::settle(plain);
  EXPECT_EQ(plain.values["bubble"], "white");

  MemoryChoices kept;
  kept.values = {{"look", "sharp"}, {"bubble", "theme"}};
  Look::settle(kept);
  EXPECT_EQ(kept.changes, 0);
}

TEST(Look, SetLookKeepsTheBubbleFromBeforeAndTheLastPack) {
  MemoryChoices state;
  state.values["bubble"] = "red";
  setLook(state, Look::mist);
  EXPECT_EQ(state.values["look"], "mist");
  EXPECT_EQ(state.values["bubble"], "theme");
  EXPECT_EQ(state.values["bubble_before_look"], "red");
  EXPECT_EQ(state.values["theme_bubble"], "zelko");
  EXPECT_EQ(state.values["look_pack_zelko"], "mist");
  setLook(state, Look::zelko);
  EXPECT_EQ(state.values["bubble"], "red");
  EXPECT_EQ(state.values["look_pack_zelko"], "");
  int before = state.changes;
  setLook(state, Look::zelko);
  EXPECT_EQ(state.changes, before);
}

}  // namespace
}  // namespace looks
