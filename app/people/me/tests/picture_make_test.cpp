#include "app/people/me/picture_make.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

namespace me {
namespace {

// A picture of the given size with detail (noise) or flat colour, encoded as PNG or JPEG.
base::Bytes made(int width, int height, const char* type, bool noisy, bool transparentCorners = false) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  guint8* px = gdk_pixbuf_get_pixels(p);
  const int stride = gdk_pixbuf_get_rowstride(p);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      guint8* at = px + y * stride + x * 4;
      seed = seed * 1103515245 + 12345;
      at[0] = noisy ? static_cast<guint8>(seed >> 16) : 40;
      at[1] = noisy ? static_cast<guint8>(seed >> 8) : static_cast<guint8>(x * 255 / width);
      at[2] = noisy ? static_cast<guint8>(seed >> 24) : 200;
      const bool corner =
          (x < width / 10 || x >= width - width / 10) && (y < height / 10 || y >= height - height / 10);
      at[3] = transparentCorners && corner ? 0 : 255;
    }
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(p, &buffer, &size, type, nullptr, nullptr);
  base::Bytes out(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  g_object_unref(p);
  return out;
}

std::pair<int, int> sizeOfText(const std::string& base64) {
  return *picture::sizeOf(*base::fromBase64(base64));
}

TEST(PictureMake, ReadsSizesAndRefusesNonsense) {
  EXPECT_EQ(picture::sizeOf(made(40, 30, "png", false)), (std::pair<int, int>{40, 30}));
  EXPECT_EQ(picture::sizeOf(base::bytesOf("not a picture")), std::nullopt);
  EXPECT_EQ(base::runUntilDone(pictureSizeOf(base::bytesOf("nope"))), std::nullopt);
  EXPECT_EQ(base::runUntilDone(profilePictureOf(base::bytesOf("nope"))), std::nullopt);
}

TEST(PictureMake, ProfilePicturesComeInThreeSizesUnderTheirCaps) {
  const auto picture = base::runUntilDone(profilePictureOf(made(800, 600, "jpeg", false)));
  ASSERT_TRUE(picture);
  EXPECT_EQ(sizeOfText(picture->sharp), (std::pair<int, int>{256, 256}));
  EXPECT_EQ(sizeOfText(picture->small), (std::pair<int, int>{128, 128}));
  EXPECT_EQ(sizeOfText(picture->full), (std::pair<int, int>{512, 512}));  // never above the 600 px cut
  EXPECT_LE(picture->sharp.size(), 40'000u);
  EXPECT_LE(picture->small.size(), 14'000u);

  // A small source has no full size of 384 px or more.
  const auto small = picture::profile(made(300, 300, "png", false), std::nullopt);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->full, "");

  // Detail costs characters: a noisy picture still comes in under the cap, square.
  const auto noisy = picture::profile(made(1024, 1024, "png", true), std::nullopt);
  ASSERT_TRUE(noisy);
  const auto side = sizeOfText(noisy->sharp);
  EXPECT_EQ(side.first, side.second);
  EXPECT_LE(noisy->sharp.size(), 40'000u);
}

TEST(PictureMake, KeptAreasAreCentredInTheCrop) {
  const PixelRect area = picture::kept(CropArea{0, 0, 1, 1}, 400, 100, 1.0);
  EXPECT_DOUBLE_EQ(area.left, 150);
  EXPECT_DOUBLE_EQ(area.width, 100);
  EXPECT_TRUE(picture::kept(CropArea{0.999, 0, 0.5, 1}, 400, 100, 1.0).empty());
}

TEST(PictureMake, BannersAreThreeToOne) {
  const auto banner = picture::banner(made(1200, 900, "jpeg", false), CropArea{0, 0.2, 1, 0.5});
  ASSERT_TRUE(banner);
  EXPECT_EQ(sizeOfText(*banner), (std::pair<int, int>{480, 160}));
  EXPECT_TRUE(ProfilePictures::goodBanner(*banner));
}

TEST(PictureMake, SeeThroughPartsMakeAPng) {
  const base::Bytes source = made(200, 200, "png", false, true);
  const auto square = picture::standIn(source, CropArea{}, 60'000, {128, 96}, 1.0, false);
  ASSERT_TRUE(square);
  EXPECT_EQ(base::fromBase64(*square)->at(1), 'P');  // a PNG: corners see through
  const auto round = picture::standIn(source, CropArea{}, 60'000, {128, 96}, 1.0, true);
  ASSERT_TRUE(round);
  EXPECT_EQ(base::fromBase64(*round)->at(0), 0xFF);  // a JPEG: the corners lie outside the circle

  const auto cut = picture::cut(source, CropArea{}, 150, 1.0);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->extension, "png");
  const auto flat = picture::cut(made(200, 100, "png", false), CropArea{}, 150, 2.0);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->extension, "jpg");
  EXPECT_EQ(picture::sizeOf(flat->bytes), (std::pair<int, int>{150, 75}));
}

TEST(ProfilePictures, NamesPicturesByTheirHash) {
  ProfilePictures store;
  store.keep("ana", "QUJD");
  EXPECT_EQ(store.of("ana"), "QUJD");
  EXPECT_EQ(store.of("ana", ProfilePictures::hashOf("QUJD")), "QUJD");
  EXPECT_EQ(store.of("ana", ProfilePictures::hashOf("older")), std::nullopt);
  EXPECT_EQ(ProfilePictures::hashOf("QUJD").size(), 12u);
  store.keep("ana", "SHARP", "QUJD");
  EXPECT_EQ(store.of("ana", ProfilePictures::hashOf("QUJD")), "SHARP");
  store.keep("ana", "not base64!");
  EXPECT_EQ(store.of("ana"), "SHARP");
  store.keep("ana", "");
  EXPECT_EQ(store.of("ana"), std::nullopt);
}

}  // namespace
}  // namespace me
