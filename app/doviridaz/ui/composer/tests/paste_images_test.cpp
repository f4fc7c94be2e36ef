#include "app/doviridaz/ui/composer/paste_images.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/main_loop.h"

namespace doviridaz {
namespace {

using engine::ui::KeyEvent;
using engine::ui::KeyResult;
namespace keys = engine::ui::keys;

KeyEvent ctrl(std::uint32_t k, int more = 0) {
  KeyEvent e;
  e.key = k;
  e.modifiers = engine::ui::kControl | more;
  return e;
}

struct Paste {
  int asks = 0, texts = 0;
  std::vector<std::string> pictures;
  base::Completer<std::optional<std::string>> answer;
  std::unique_ptr<PasteImages> paste = std::make_unique<PasteImages>(
      [this] {
        ++asks;
        answer = {};
        return answer.task();
      },
      [this](const std::string& p) { pictures.push_back(p); }, [this] { ++texts; });
};

TEST(PasteImages, APictureGoesToTheHostAndNothingElseToTheField) {
  Paste p;
  EXPECT_EQ(p.paste->key(ctrl(keys::v)), KeyResult::handled);
  p.answer.complete(std::optional<std::string>("/nowhere/clip.png"));
  base::drain();
  EXPECT_EQ(p.pictures, std::vector<std::string>{"/nowhere/clip.png"});
  EXPECT_EQ(p.texts, 0);
}

TEST(PasteImages, NoPictureOrAFailedAskPastesText) {
  Paste p;
  p.paste->key(ctrl(keys::v));
  p.answer.complete(std::optional<std::string>());
  base::drain();
  p.paste->key(ctrl(keys::v));
  p.answer.completeError(std::runtime_error("no display"));
  base::drain();
  EXPECT_EQ(p.texts, 2);
  EXPECT_TRUE(p.pictures.empty());
}

TEST(PasteImages, KeysLeftToTheField) {
  Paste p;
  EXPECT_EQ(p.paste->key(ctrl(keys::v, engine::ui::kShift)), KeyResult::ignored);
  KeyEvent plain;
  plain.key = keys::v;
  EXPECT_EQ(p.paste->key(plain), KeyResult::ignored);
  p.paste->pictures = false;
  EXPECT_EQ(p.paste->key(ctrl(keys::v)), KeyResult::ignored);
  EXPECT_EQ(p.asks, 0);
}

TEST(PasteImages, AClosedComposerIgnoresALateAnswer) {
  Paste p;
  p.paste->key(ctrl(keys::v));
  p.paste.reset();
  p.answer.complete(std::optional<std::string>());
  base::drain();
  EXPECT_EQ(p.texts, 0);
  EXPECT_TRUE(p.pictures.empty());
}

TEST(PasteImages, LargePicturesAreScaledAside) {
  const auto folder = std::filesystem::temp_directory_path() / ("paste-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, int w, int h) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
    const auto path = (folder / name).string();
    EXPECT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);
    return path;
  };
  const auto small = write("small.png", 40, 20);
  EXPECT_EQ(PasteImages::scaledAside(small, 64), small);
  const auto large = write("large.png", 200, 50);
  const auto scaled = PasteImages::scaledAside(large, 64);
  EXPECT_EQ(scaled, (folder / "large-scaled.png").string());
  int w = 0, h = 0;
  ASSERT_TRUE(gdk_pixbuf_get_file_info(scaled.c_str(), &w, &h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(PasteImages::scaledAside((folder / "missing.png").string(), 64),
            (folder / "missing.png").string());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace doviridaz
