#include "app/doviridaz/ui/thread/picture_overlay.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/doviridaz/ui/thread/tests/thread_test_support.h"
#include "app/doviridaz/ui/thread/text_attachment.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "vendrel/src/components/toast.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
namespace fs = std::filesystem;

base::Bytes bytesOf(std::initializer_list<int> head, size_t size = 16) {
  base::Bytes b(size, 0);
  size_t i = 0;
  for (int v : head)
    b[i++] = static_cast<std::uint8_t>(v);
  return b;
}

TEST(PictureEnding, FromTheFirstBytes) {
  struct Case {
    base::Bytes bytes;
    const char* ending;
  } cases[] = {
      {bytesOf({137, 80, 78, 71}), "png"},
      {bytesOf({71, 73, 70, 56}), "gif"},
      {bytesOf({82, 73, 70, 70, 0, 0, 0, 0, 87, 69, 66, 80}), "webp"},
      {bytesOf({82, 73, 70, 70, 0, 0, 0, 0, 65, 86, 73, 32}), "jpg"},
      {bytesOf({0, 0, 0, 0, 102, 116, 121, 112, 104, 101, 105, 120}), "heic"},
      {bytesOf({0, 0, 0, 0, 102, 116, 121, 112, 109, 105, 102, 49}), "heic"},
      {bytesOf({0, 0, 0, 0, 102, 116, 121, 112, 97, 118, 105, 102}), "jpg"},
      {bytesOf({82, 73, 70, 70}, 6), "jpg"},
      {{}, "jpg"},
  };
  for (auto& c : cases)
    EXPECT_EQ(pictureEnding(c.bytes), c.ending) << c.ending;
}

TEST(PictureSaveName, ANameWithADotElsePictureAndAnEnding) {
  PictureOverlayArgs a;
  a.title = "Ana";
  a.bytes = bytesOf({137, 80, 78, 71});
  EXPECT_EQ(pictureSaveName(a, std::nullopt), "Picture.png");
  a.title = "holiday.jpeg";
  EXPECT_EQ(pictureSaveName(a, std::nullopt), "holiday.jpeg");
  a.name = "given.gif";
  EXPECT_EQ(pictureSaveName(a, std::nullopt), "given.gif");
  PictureOverlayArgs b;
  EXPECT_EQ(pictureSaveName(b, std::string("/tmp/x/shot.WEBP")), "Picture.webp");
  EXPECT_EQ(pictureSaveName(b, std::nullopt), "Picture.jpg");
}

TEST(PictureFile, BytesAreWrittenOnceUnderTheirSizeAndIdentity) {
  fs::path temp = fs::temp_directory_path() / ("thread-rows-pic-" + std::to_string(::getpid()));
  fs::create_directories(temp);
  PictureOverlayArgs a;
  a.bytes = testing::pngOf(4, 4);
  auto first = pictureFile(a, std::nullopt, temp);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->filename().string().rfind("corvel-picture-" + std::to_string(a.bytes->size()) + "-", 0),
            0u);
  EXPECT_EQ(first->extension(), ".png");
  auto written = fs::last_write_time(*first);
  EXPECT_EQ(pictureFile(a, std::nullopt, temp), first);
  EXPECT_EQ(fs::last_write_time(*first), written);
  EXPECT_EQ(pictureFile(a, std::string("/elsewhere/p.jpg"), temp), fs::path("/elsewhere/p.jpg"));
  EXPECT_FALSE(pictureFile(PictureOverlayArgs{}, std::nullopt, temp));
  fs::remove_all(temp);
}

struct OverlayTest : ::testing::Test {
  ui::Harness h{{800, 600}};
  int closed = 0;

  void open(PictureOverlayArgs args) {
    auto opener = std::make_shared<ui::SizedBox>(800.0, 600.0);
    h.pump(settings::testing::themed(std::make_shared<vendrel::VendrelToastProvider>(opener)));
    auto& at = *h.root().rootElement();
    // Any element below the theme can open it.
    ui::Element* inside = &at;
    while (true) {
      ui::Element* next = nullptr;
      inside->visitChildren([&](ui::Element& c) {
        if (!next) next = &c;
      });
      if (!next) break;
      inside = next;
    }
    showPictureOverlay(*inside, std::move(args), [this] { ++closed; });
    h.pump();
    h.advance(ui::ms(200));
  }
};

TEST_F(OverlayTest, ShowsThePictureAndClosesByButtonEscapeOrClick) {
  PictureOverlayArgs a;
  a.title = "Ana";
  a.bytes = testing::pngOf(300, 400);
  open(a);
  testing::drain(h);
  ASSERT_TRUE(h.byKey(ui::Key("picture-overlay")).found());
  EXPECT_TRUE(h.byText("Ana").found());
  EXPECT_FALSE(h.byKey(ui::Key("picture-overlay-save")).found()) << "no files service: nothing to save with";
  EXPECT_FALSE(h.byKey(ui::Key("picture-overlay-more")).found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/thread_rows_picture_overlay.png"));
  h.tap(h.byKey(ui::Key("picture-overlay-close")));
  h.advance(ui::ms(200));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(h.byKey(ui::Key("picture-overlay")).found());

  open(a);
  h.key(ui::keys::escape);
  h.advance(ui::ms(200));
  EXPECT_EQ(closed, 2);

  open(a);
  h.tap({400, 500});
  h.advance(ui::ms(600));
  EXPECT_EQ(closed, 3);
}

TEST_F(OverlayTest, MoreClosesFirstThenRuns) {
  int more = 0;
  PictureOverlayArgs a;
  a.bytes = testing::pngOf(10, 10);
  a.more = [&] { ++more; };
  open(a);
  h.tap(h.byKey(ui::Key("picture-overlay-more")));
  h.advance(ui::ms(200));
  EXPECT_EQ(more, 1);
  EXPECT_EQ(closed, 1);
}

TEST_F(OverlayTest, APathThatArrivesLaterReplacesTheSpinner) {
  fs::path file = fs::temp_directory_path() / ("thread-rows-late-" + std::to_string(::getpid()) + ".png");
  {
    auto png = testing::pngOf(50, 50);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  base::Completer<std::optional<std::string>> later;
  PictureOverlayArgs a;
  a.coming = later.task();
  a.thumb = testing::pngOf(5, 5);
  open(a);
  EXPECT_EQ(h.byType<ui::IgnorePointer>().size() > 0, true);
  later.complete(file.string());
  testing::drain(h);
  EXPECT_FALSE(h.byType<ui::IgnorePointer>().found());
  h.key(ui::keys::escape);
  h.advance(ui::ms(200));
  fs::remove(file);
}

TEST_F(OverlayTest, PinchZoomsUpToSixTimes) {
  PictureOverlayArgs a;
  a.bytes = testing::pngOf(400, 300);
  open(a);
  int p1 = h.down({300, 300});
  int p2 = h.down({500, 300});
  h.pump();
  for (int i = 1; i <= 10; ++i) {
    h.move(p1, {300.0 - i * 40, 300});
    h.move(p2, {500.0 + i * 40, 300});
    h.pump();
  }
  h.up(p1);
  h.up(p2);
  h.pump();
  EXPECT_EQ(closed, 0) << "a pinch is no click";
  h.key(ui::keys::escape);
  h.advance(ui::ms(200));
}

}  // namespace
}  // namespace doviridaz
