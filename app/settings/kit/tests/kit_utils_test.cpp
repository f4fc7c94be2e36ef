#include "app/settings/kit/kit_utils.h"

#include <gtest/gtest.h>

#include "app/settings/kit/settings_finder.h"
#include "base/bytes.h"

namespace settings {
namespace {

TEST(KitUtils, MeterBytes) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 KB"},
      {1, "1 KB"},
      {999999, "1000 KB"},
      {1000000, "1 MB"},
      {1550000, "1.6 MB"},
      {150000000, "150 MB"},
      {2000000000, "2 GB"},
      {2345000000, "2.3 GB"},
      {123456789012, "123 GB"},
  };
  for (const auto& [count, words] : cases)
    EXPECT_EQ(meterBytes(count), words) << count;
}

TEST(KitUtils, PictureCacheKeepsTheLatest96) {
  auto first = base::toBase64(base::bytesOf("picture 0"));
  ASSERT_TRUE(pictureBytes(first));
  for (int i = 1; i < 96; ++i)
    pictureBytes(base::toBase64(base::bytesOf("picture " + std::to_string(i))));
  EXPECT_EQ(pictureCacheSize(), 96u);
  pictureBytes(first);  // used again: now the newest
  pictureBytes(base::toBase64(base::bytesOf("picture 96")));
  EXPECT_EQ(pictureCacheSize(), 96u);
  auto again = pictureBytes(first);
  EXPECT_EQ(base::textOf(*again), "picture 0");
  EXPECT_FALSE(pictureBytes("not base64!"));
  EXPECT_FALSE(pictureBytes("not base64!"));
}

TEST(KitUtils, DecodeWidth) {
  EXPECT_EQ(faceDecodeWidth(3.0, 40), 240);
  EXPECT_EQ(faceDecodeWidth(std::nullopt, 40), 160);
  EXPECT_EQ(faceDecodeWidth(1.0, 5000), 4096);
  EXPECT_EQ(faceDecodeWidth(1.0, 0), 1);
}

TEST(KitUtils, Matching) {
  EXPECT_TRUE(settingsMatch("not sou", "Notification sounds"));
  EXPECT_TRUE(settingsMatch("SOU not", "notification Sounds"));
  EXPECT_FALSE(settingsMatch("ound", "Sounds"));
  EXPECT_FALSE(settingsMatch("  ", "Sounds"));
  EXPECT_FALSE(settingsMatch("\u201C", "Sounds"));
  EXPECT_TRUE(settingsMatch("it's", "It\u2019s snowing"));
  EXPECT_TRUE(settingsMatch("écl", "Éclair"));
  EXPECT_EQ(fold("It\u2019s \u201CHi\u201D"), "it's \"hi\"");
}

}  // namespace
}  // namespace settings
