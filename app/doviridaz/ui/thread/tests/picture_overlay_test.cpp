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

TEST(FittedDecodeSize, FitsTheBoxNeverUpNorBeyondThePixelBudget) {
  struct Case {
    int width, height, boxWidth, boxHeight;
    std::pair<int, int> expected;
  } cases[] = {
      {3000, 2000, 800, 600, {800, 533}},          // fitted by its width
      {2000, 3000, 800, 600, {400, 600}},          // by its height
      {300, 400, 800, 600, {300, 400}},            // smaller than the box: its own size
      {3000, 2000, 9000, 9000, {3000, 2000}},      // zoomed past its own size
      {20000, 20000, 30000, 30000, {4096, 4096}},  // held to the pixel budget
      {0, 10, 800, 600, {0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fittedDecodeSize(c.width, c.height, c.boxWidth, c.boxHeight), c.expected) << c.width;
  auto [w, h] = fittedDecodeSize(12000, 9000, 72000, 54000);
  EXPECT_LE(std::int64_t{w} * h, kMostDecodedPixels);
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

// Thin white lines over a blue ground with a thin yellow ring: they blur in a decode much smaller than the
// picture and come back in a sharper one.
base::Bytes finePicture(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.15, 0.3, 0.6);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  for (int x = 0; x < width; x += 8)
    cairo_rectangle(cr, x, 0, 2, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.95, 0.8, 0.2);
  cairo_set_line_width(cr, 4);
  cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 3.0, 0, 6.3);
  cairo_stroke(cr);
  cairo_destroy(cr);
  fs::path file = fs::temp_directory_path() / ("thread-rows-fine-" + std::to_string(::getpid()) + ".png");
  cairo_surface_write_to_png(s, file.c_str());
  cairo_surface_destroy(s);
  std::ifstream in(file, std::ios::binary);
  base::Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  return out;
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

// Zooming past the decoded size decodes again, on the worker, at the size then needed.
struct ZoomTest : ::testing::Test {
  ui::Harness h{{800, 600}};
  base::Bytes picture = finePicture(3000, 2000);
  std::vector<std::pair<int, int>> shown;
  int asks = 0;

  void open(PictureDecoder decoder) {
    PictureOverlayArgs a;
    a.bytes = picture;
    auto overlay = std::make_shared<PictureOverlay>(a, [] {});
    overlay->decoder = [this, decoder](PictureDecodeAsk ask) {
      ++asks;
      return decoder(std::move(ask));
    };
    overlay->shown = [this](int width, int height) { shown.emplace_back(width, height); };
    h.pump(settings::testing::themed(overlay));
    h.advance(ui::ms(200));
  }
  // Steps of the wheel: in for positive counts, out for negative.
  void zoom(int steps) {
    for (int i = 0; i < std::abs(steps); ++i)
      h.scroll({400, 300}, steps > 0 ? -1 : 1);
    h.pump();
  }
  std::pair<int, int> last() const { return shown.empty() ? std::pair{0, 0} : shown.back(); }
  // Pumps until the worker has answered `count` pictures in all (or a generous while has passed).
  void untilShown(size_t count) {
    for (int i = 0; i < 500 && shown.size() < count; ++i)
      testing::drain(h, 1);
    testing::drain(h, 3);
  }
};

TEST_F(ZoomTest, ZoomingInDecodesSharperUpToThePicturesOwnSize) {
  open(decodePictureAside);
  untilShown(1);
  EXPECT_EQ(last(), std::pair(800, 533)) << "decoded at the size it is shown";
  EXPECT_EQ(asks, 1);

  zoom(6);  // about 1.8 times
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/thread_rows_picture_zoom_before.png"));
  EXPECT_EQ(last(), std::pair(800, 533)) << "the coarse image stays until the sharper one is there";
  untilShown(2);
  EXPECT_GT(last().first, 800 * 1.7);
  EXPECT_LT(last().first, 3000);
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/thread_rows_picture_zoom_after.png"));

  zoom(30);  // the most zoom
  untilShown(3);
  EXPECT_EQ(last(), std::pair(3000, 2000)) << "never beyond its own size";
  int asked = asks, taken = static_cast<int>(shown.size());
  zoom(5);
  zoom(-40);
  zoom(8);
  testing::drain(h, 50);
  EXPECT_EQ(asks, asked) << "zooming back, or again within what is decoded, decodes nothing";
  EXPECT_EQ(static_cast<int>(shown.size()), taken);
}

TEST_F(ZoomTest, AnAnswerForAStaleZoomIsDropped) {
  std::vector<std::pair<PictureDecodeAsk, base::Completer<std::optional<DecodedPicture>>>> waiting;
  open([&](PictureDecodeAsk ask) {
    base::Completer<std::optional<DecodedPicture>> answer;
    waiting.emplace_back(std::move(ask), answer);
    return answer.task();
  });
  auto answer = [&](size_t i) {
    auto& [ask, completer] = waiting.at(i);
    completer.complete(decodeFittedNow(*ask.bytes, ask.boxWidth, ask.boxHeight));
    testing::drain(h, 3);
  };
  ASSERT_EQ(waiting.size(), 1u);
  answer(0);
  EXPECT_EQ(last(), std::pair(800, 533));

  zoom(1);  // a little: asks ahead of it
  ASSERT_EQ(waiting.size(), 2u);
  zoom(1);
  EXPECT_EQ(waiting.size(), 2u) << "the answer on its way covers this zoom";
  zoom(5);  // past what the first ask covers: asks again
  ASSERT_EQ(waiting.size(), 3u);
  answer(1);
  EXPECT_EQ(last(), std::pair(800, 533)) << "a later zoom asked again";
  answer(2);
  EXPECT_GT(last().first, 2000);
  EXPECT_LT(last().first, 3000);

  size_t taken = shown.size();
  zoom(10);
  ASSERT_EQ(waiting.size(), 4u);
  zoom(-30);  // back out before the answer
  answer(3);
  EXPECT_EQ(shown.size(), taken) << "the zoom it was for is gone";
  EXPECT_EQ(waiting.size(), 4u);
}

}  // namespace
}  // namespace doviridaz
