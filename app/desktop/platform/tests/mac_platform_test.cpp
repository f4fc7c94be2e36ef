#include "app/desktop/platform/mac_platform.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "app/desktop/platform/gio_program_runner.h"
#include "app/desktop/platform/linux_pick.h"
#include "app/desktop/platform/memory_secret_store.h"
#include "app/desktop/platform/tests/fake_programs.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using testing::FakePrograms;

class FakeHost : public SystemHost {
 public:
  std::optional<std::string> nameAnswer;
  std::optional<std::string> pasteAnswer;
  bool failing = false;

  base::Task<std::optional<std::string>> name() override {
    if (failing) throw std::runtime_error("no host");
    co_return nameAnswer;
  }
  base::Task<std::optional<std::string>> pasteImage() override {
    if (failing) throw std::runtime_error("no host");
    co_return pasteAnswer;
  }
  base::Task<std::optional<base::Json>> videoPreview(std::int64_t, base::Bytes, std::string ext) override {
    co_return base::Json{{"ext", ext}};
  }
  base::Task<void> emoji() override { co_return; }
};

struct Fixture {
  MemorySecretStore secrets;
  GioProgramRunner programs;
  FakeHost host;
  std::string hostName = "desk";
  MacPlatform platform{{secrets, programs, &host, [this] { return hostName; }}};
};

TEST(MacPlatform, ComputerNameFromTheHostElseTheShapedHostName) {
  struct Case {
    std::optional<std::string> asked;
    bool failing;
    std::string hostName;
    std::string expected;
  };
  const Case cases[] = {
      {"  Ana's desk ", false, "x", "Ana's desk"},
      {"   ", false, "ana-laptop.local", "ana laptop"},
      {std::nullopt, false, "ana-laptop.local.", "ana laptop"},
      {std::nullopt, true, "box.localdomain", "box.localdomain"},
      {std::nullopt, false, "my-big-box", "my big box"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.host.nameAnswer = c.asked;
    f.host.failing = c.failing;
    f.hostName = c.hostName;
    EXPECT_EQ(base::runUntilDone(f.platform.computerName()), c.expected) << c.hostName;
  }
  MemorySecretStore secrets;
  GioProgramRunner programs;
  MacPlatform hostless({secrets, programs, nullptr, {}});
  EXPECT_FALSE(base::runUntilDone(hostless.computerName()).empty());
}

TEST(MacPlatform, OnlyWebLinksWithAHostReachTheLinkOpener) {
  FakePrograms fakes("links");
  fakes.add("xdg-open", "exit 0");
  Fixture f;
  struct Case {
    std::string link;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.org/a?b=c", true}, {"HTTP://example.org", true},    {" https://example.org", false},
      {"https://example.org ", false},     {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
      {"https:///nohost", false},          {"-https://example.org", false}, {"", false},
  };
  for (const Case& c : cases) {
    fs::remove(fakes.folder() / "xdg-open.args");
    EXPECT_EQ(base::runUntilDone(f.platform.openLink(c.link)), c.opens) << c.link;
    EXPECT_EQ(fakes.ran("xdg-open"), c.opens) << c.link;
    if (c.opens) {
      EXPECT_EQ(fakes.argsOf("xdg-open"), c.link + "\n");
    }
  }
  fakes.add("xdg-open", "exit 4");
  EXPECT_FALSE(base::runUntilDone(f.platform.openLink("https://example.org")));
  fs::remove(fakes.folder() / "xdg-open");
  EXPECT_FALSE(base::runUntilDone(f.platform.openLink("https://example.org")));
}

TEST(MacPlatform, AClipboardBmpIsAnsweredAsAPngBesideIt) {
  const fs::path folder = fs::temp_directory_path() / ("paste-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2);
  gdk_pixbuf_fill(picture, 0x3366ccff);
  ASSERT_TRUE(gdk_pixbuf_save(picture, (folder / "shot.BMP").c_str(), "bmp", nullptr, nullptr));
  g_object_unref(picture);
  std::ofstream(folder / "broken.bmp") << "not a picture";

  Fixture f;
  f.host.pasteAnswer = (folder / "shot.BMP").string();
  const auto png = base::runUntilDone(f.platform.pasteImage());
  ASSERT_TRUE(png);
  EXPECT_EQ(*png, (folder / "shot.png").string());
  GdkPixbuf* back = gdk_pixbuf_new_from_file(png->c_str(), nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(back), 3);
  g_object_unref(back);

  f.host.pasteAnswer = (folder / "broken.bmp").string();
  EXPECT_FALSE(base::runUntilDone(f.platform.pasteImage()));
  f.host.pasteAnswer = "/some/picture.jpg";
  EXPECT_EQ(base::runUntilDone(f.platform.pasteImage()), "/some/picture.jpg");
  f.host.pasteAnswer.reset();
  EXPECT_FALSE(base::runUntilDone(f.platform.pasteImage()));
  f.host.failing = true;
  EXPECT_FALSE(base::runUntilDone(f.platform.pasteImage()));
  fs::remove_all(folder);
}

TEST(MacPlatform, HostCallsReachTheirHooksOnly) {
  Fixture f;
  std::vector<std::string> pressed;
  int voices = 0;
  f.platform.onNoticeOpened([&](const std::string& key) { pressed.push_back(key); });
  f.platform.listenToVoice([&](const base::Json&) { ++voices; });
  f.platform.hostCall("noticeOpened", {{"key", "chat-4"}});
  f.platform.hostCall("noticeOpened", {{"key", 4}});
  f.platform.hostCall("noticeOpened", "chat-4");
  f.platform.hostCall("voice", {{"state", "ended"}});
  f.platform.hostCall("pushToken", {{"key", "x"}});
  EXPECT_EQ(pressed, std::vector<std::string>{"chat-4"});
  EXPECT_EQ(voices, 1);
  EXPECT_FALSE(base::runUntilDone(f.platform.openPrivately("https://example.org")));
  EXPECT_EQ(base::runUntilDone(f.platform.videoPreview(1, {}, "")).value()["ext"], "mp4");
}

TEST(MacPlatform, KeyCallsAbsorbARefusingStore) {
  Fixture f;
  EXPECT_TRUE(base::runUntilDone(f.platform.keyWrite("app-lock", "v")));
  EXPECT_EQ(base::runUntilDone(f.platform.keyRead("app-lock")), "v");
  f.secrets.refuse(true);
  EXPECT_FALSE(base::runUntilDone(f.platform.keyWrite("app-lock", "w")));
  EXPECT_FALSE(base::runUntilDone(f.platform.keyRead("app-lock")));
  base::runUntilDone(f.platform.keyDelete("app-lock"));
}

class LinuxPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = fs::temp_directory_path() / ("picked-" + std::to_string(::getpid()));
    fs::create_directories(files_);
    for (int i = 1; i <= 7; ++i)
      std::ofstream(files_ / ("p" + std::to_string(i) + ".png")) << "x";
  }
  void TearDown() override { fs::remove_all(files_); }

  // A chooser body printing the given lines.
  std::string printing(const std::vector<std::string>& lines) {
    std::string body;
    for (const auto& line : lines)
      body += "echo '" + line + "'\n";
    return body;
  }
  std::string file(int i) { return (files_ / ("p" + std::to_string(i) + ".png")).string(); }

  fs::path files_;
  GioProgramRunner programs_;
};

TEST_F(LinuxPickTest, ZenityMissingMeansKdialog) {
  FakePrograms fakes("kdialog");
  fakes.add("kdialog", printing({file(2), "  " + file(1) + "  ", "/no/such/file.png", ""}));
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("HOME", "/home/ana", 1);
  const auto picked = base::runUntilDone(linuxPick(programs_, 50, true));
  ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(picked, (std::vector<std::string>{file(2), file(1)}));
  EXPECT_EQ(
      fakes.argsOf("kdialog"),
      "--getopenfilename\n/home/ana\nPictures and videos (*.png *.jpg *.jpeg *.gif *.webp *.heic *.bmp *.mp4 "
      "*.mov *.mkv *.webm)\n--multiple\n--separate-output\n--title\nChoose files\n");
}

TEST_F(LinuxPickTest, ACancelledZenityStopsThere) {
  FakePrograms fakes("cancel");
  fakes.add("zenity", "exit 1");
  fakes.add("kdialog", printing({file(1)}));
  EXPECT_TRUE(base::runUntilDone(linuxPick(programs_, 50, false)).empty());
  EXPECT_FALSE(fakes.ran("kdialog"));
  EXPECT_EQ(fakes.argsOf("zenity"), "--file-selection\n--multiple\n--separator=\n\n--title=Choose files\n");
}

TEST_F(LinuxPickTest, AtMostTheFirstFewInTheChoosersOrder) {
  FakePrograms fakes("most");
  std::vector<std::string> seven;
  for (int i = 7; i >= 1; --i)
    seven.push_back(file(i));
  fakes.add("zenity", printing(seven));
  MemorySecretStore secrets;
  MacPlatform platform({secrets, programs_, nullptr, {}});
  EXPECT_EQ(base::runUntilDone(platform.pickPictures()),
            (std::vector<std::string>{file(7), file(6), file(5), file(4), file(3)}));
}

TEST_F(LinuxPickTest, NoChooserInstalledAnswersNothing) {
  FakePrograms fakes("none");
  EXPECT_TRUE(base::runUntilDone(linuxPick(programs_)).empty());
}

TEST(GioProgramRunner, TellsNotStartedFromFailedAndKeepsOutput) {
  FakePrograms fakes("runner");
  fakes.add("talks", "printf 'a b\\n'; exit 3");
  fakes.add("killed", "kill -9 $$");
  GioProgramRunner runner;
  auto talked = base::runUntilDone(runner.run({"talks", "x; rm -rf /", "$(id)"}));
  EXPECT_TRUE(talked.started);
  EXPECT_EQ(talked.exitCode, 3);
  EXPECT_EQ(talked.output, "a b\n");
  EXPECT_EQ(fakes.argsOf("talks"), "x; rm -rf /\n$(id)\n");
  EXPECT_EQ(base::runUntilDone(runner.run({"killed"})).exitCode, -1);
  EXPECT_FALSE(base::runUntilDone(runner.run({"not-installed"})).started);
  EXPECT_FALSE(base::runUntilDone(runner.run({})).started);
}

}  // namespace
}  // namespace desktop
