#include "app/looks/chat_background.h"

#include <gtest/gtest.h>

namespace looks {
namespace {

class ChatBackgroundTest : public ::testing::Test {
 protected:
  void TearDown() override { PhonePalette::clear(); }
};

TEST_F(ChatBackgroundTest, RefusedTextsReadAsNone) {
  for (const char* text : {"preset:unknown", "color:#12345", "wash:#111111,#222222,#333333",
                           "image:", ":none", "Preset:dusk", "", "none", "nonsense"})
    EXPECT_TRUE(ChatBackground::parse(text).isNone()) << text;
}

TEST_F(ChatBackgroundTest, ValuesAreKeptAsWritten) {
  auto colour = ChatBackground::parse("color: #A1B2C3 ");
  EXPECT_EQ(colour.kind, "color");
  EXPECT_EQ(colour.raw(), "color: #A1B2C3 ");
  EXPECT_TRUE(colour.busy());
  auto odd = ChatBackground::parse("color:12#3456");
  ASSERT_TRUE(odd.colors(false));
  EXPECT_EQ(odd.colors(false)->first, (Rgb{0x12, 0x34, 0x56}));
  auto image = ChatBackground::parse("image:C:/pictures/a.png");
  EXPECT_EQ(image.value, "C:/pictures/a.png");
  EXPECT_EQ(image.label(), "A picture");
  EXPECT_EQ(ChatBackground::parse("preset:dusk").label(), "Dusk");
}

TEST_F(ChatBackgroundTest, WashColours) {
  auto wash = ChatBackground::parse("wash:#E2FAFA,#D0F1F4,#001F1E,#062B30");
  EXPECT_EQ(wash.colors(false)->second, (Rgb{0xD0, 0xF1, 0xF4}));
  EXPECT_EQ(wash.colors(true)->first, (Rgb{0x00, 0x1F, 0x1E}));
  ChatBackground broken{"wash", "#E2FAFA,#D0F1F4,#001F1E,nope"};
  EXPECT_FALSE(broken.colors(false));
  EXPECT_EQ(ChatBackground::parse("wallpaper").colors(true)->first, (Rgb{0x10, 0x15, 0x1C}));
}

TEST_F(ChatBackgroundTest, ThreadChoices) {
  MemoryChoices state;
  state.values["chat_bg"] = "preset:sky";
  state.values[ChatBackground::threadKey(-5)] = "none";
  EXPECT_EQ(ChatBackground::threadKey(-5), "chat_bg_-5");
  EXPECT_TRUE(ChatBackground::of(state, -5).isNone());
  state.values[ChatBackground::threadKey(7)] = "";
  EXPECT_EQ(ChatBackground::of(state, 7).raw(), "preset:sky");
}

TEST_F(ChatBackgroundTest, ShareableWallpaper) {
  EXPECT_FALSE(ChatBackground::parse("wallpaper").shareable());
  EXPECT_EQ(ChatBackground::parse("image:/a.png").shareable()->raw(), "image:/a.png");
  auto source = [] {
    return std::optional<std::vector<std::pair<std::string, std::int64_t>>>({{"accent1_50", 0xe0f0ff},
                                                                             {"accent1_100", 0xd0e0f0},
                                                                             {"neutral1_900", 0x101010},
                                                                             {"accent1_800", 0x305070}});
  };
  EXPECT_TRUE(PhonePalette::load(source));
  EXPECT_FALSE(PhonePalette::load(source));
  auto shared = ChatBackground::parse("wallpaper").shareable();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->raw(), "wash:#E0F0FF,#D0E0F0,#101010,#1E2D3B");
}

}  // namespace
}  // namespace looks
