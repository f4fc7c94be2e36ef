#include "app/desktop/start/desktop_main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/desktop/platform/memory_secret_store.h"
#include "app/desktop/standalone/welcome/store_unreadable_notice.h"
#include "app/desktop/standalone/welcome/tests/fake_welcome_profile.h"
#include "app/desktop/standalone/welcome/welcome_screen.h"
#include "app/desktop/ui/launch_splash.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
namespace ui = engine::ui;

// The standalone store of these tests: the facade's memory backend, readable or not.
class MemoryStandalone : public StandaloneBackend {
 public:
  explicit MemoryStandalone(bool readable) : readable_(readable) {}
  base::Task<void> loadAgain() override {
    ++loads;
    if (!readable_) throw zelko::Failure("unreadable");
    co_return;
  }
  std::shared_ptr<core::SmsCalls> calls() override { return calls_; }
  int loads = 0;

 private:
  bool readable_;
  std::shared_ptr<core::MemoryCalls> calls_ = std::make_shared<core::MemoryCalls>();
};

class DesktopMainTest : public ::testing::Test {
 protected:
  DesktopMainTest() {
    char tmpl[] = "/tmp/zk-desk-start-XXXXXX";
    base_ = mkdtemp(tmpl);
    env_["ZELKO_DESK_DIR"] = (base_ / "data").string();
  }
  ~DesktopMainTest() override {
    base::runUntilDone(desktopStop());
    fs::remove_all(base_);
  }

  DeskStartParts parts(bool readable = true) {
    DeskStartParts parts;
    parts.env = [this](const std::string& name) -> std::optional<std::string> {
      auto found = env_.find(name);
      if (found == env_.end()) return std::nullopt;
      return found->second;
    };
    parts.secrets = [this](fs::path) -> base::Task<std::shared_ptr<SecretStore>> { co_return keyring_; };
    parts.show = [this](ui::Child root) {
      shown.push_back(root);
      h.pump(root);
      h.settle();
    };
    parts.window = &window;
    parts.standalone = [this, readable](fs::path folder, std::shared_ptr<SecretStore>) {
      backendFolder = folder;
      backend = std::make_shared<MemoryStandalone>(readable);
      return backend;
    };
    parts.profile = [this](core::AppState&) { return profile; };
    return parts;
  }

  fs::path base_;
  std::map<std::string, std::string> env_;
  std::shared_ptr<MemorySecretStore> keyring_ = std::make_shared<MemorySecretStore>();
  std::vector<ui::Child> shown;
  ui::Harness h{{900, 760}};
  std::vector<std::string> windowCalls;
  DeskWindow window{[this](std::string method, bool flag) -> base::Task<void> {
    windowCalls.push_back(method + (flag ? " true" : " false"));
    co_return;
  }};
  std::shared_ptr<testing::FakeWelcomeProfile> profile = std::make_shared<testing::FakeWelcomeProfile>();
  std::shared_ptr<MemoryStandalone> backend;
  fs::path backendFolder;
};

TEST_F(DesktopMainTest, AFreshFolderStartsOnItsOwnWithTheWelcomeInACompactWindow) {
  auto started = base::runUntilDone(desktopMain(parts()));
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->standalone);
  EXPECT_FALSE(started->unreadable);
  EXPECT_EQ(backendFolder, base_ / "data" / "standalone");
  EXPECT_EQ(backend->loads, 1);
  EXPECT_TRUE(core::Sms::instance().standalone());
  struct stat info {};
  ASSERT_EQ(stat((base_ / "data").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(std::dynamic_pointer_cast<const engine::ui::StatefulComponent>(shown[0]), nullptr);
  for (int i = 0; i < 3; ++i) {
    base::drain();
    h.settle();
  }
  EXPECT_TRUE(h.byType<StandaloneWelcome>().found());
  EXPECT_EQ(windowCalls.front(), "compact true");
}

TEST_F(DesktopMainTest, AKeptUsernameLeavesTheSplashForTheNormalWindow) {
  profile->name = "ada";
  auto first = base::runUntilDone(desktopMain(parts()));
  first->state->set("me_username", "ada");
  base::runUntilDone(first->state->written());
  windowCalls.clear();
  shown.clear();
  auto again = base::runUntilDone(desktopMain(parts()));
  EXPECT_EQ(again->state->choice("me_username", ""), "ada");
  EXPECT_EQ(windowCalls.front(), "splash false");
  for (int i = 0; i < 3; ++i) {
    base::drain();
    h.settle();
  }
  EXPECT_FALSE(h.byType<StandaloneWelcome>().found());
}

TEST_F(DesktopMainTest, AStopUndoesTheStartsInReverseOrderAndAStartAgainStopsTheRunFirst) {
  std::vector<std::string> log;
  DeskStartParts p = parts();
  for (auto [start, stop, name] :
       {std::tuple{&p.sounds, &p.stopSounds, "sounds"}, std::tuple{&p.notices, &p.stopNotices, "notices"},
        std::tuple{&p.keys, &p.stopKeys, "keys"}, std::tuple{&p.analytics, &p.stopAnalytics, "analytics"}}) {
    const std::string named = name;
    *start = [&log, named](core::AppState&) { log.push_back(named); };
    *stop = [&log, named] { log.push_back("-" + named); };
  }
  std::vector<std::string>* logged = &log;
  p.stopPeople = [logged]() -> base::Task<void> {
    logged->push_back("-people");
    co_return;
  };
  base::runUntilDone(desktopMain(p));
  EXPECT_EQ(log, (std::vector<std::string>{"sounds", "notices", "keys", "analytics"}));

  log.clear();
  base::runUntilDone(desktopMain(p));
  EXPECT_EQ(log, (std::vector<std::string>{"-analytics", "-people", "-keys", "-notices", "-sounds", "sounds",
                                           "notices", "keys", "analytics"}));

  log.clear();
  base::runUntilDone(desktopStop());
  base::runUntilDone(desktopStop());  // with no run up, nothing to stop
  EXPECT_EQ(log, (std::vector<std::string>{"-analytics", "-people", "-keys", "-notices", "-sounds"}));
}

TEST_F(DesktopMainTest, AnUnreadableStoreIsTheWholeAppAndNothingStarts) {
  auto started = base::runUntilDone(desktopMain(parts(false)));
  EXPECT_TRUE(started->unreadable);
  EXPECT_EQ(started->state, nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<const StoreUnreadableNotice>(shown[0]), nullptr);
  EXPECT_TRUE(windowCalls.empty());
  EXPECT_TRUE(h.byText(StoreUnreadableNotice::headline("computer")).found());
}

TEST_F(DesktopMainTest, EveryServiceThisBuildLacksIsNamed) {
  DeskStartParts none;
  const auto missing = none.missing();
  for (const char* name : {"phone link", "standalone backend", "own profile", "network", "friends", "inbox"})
    EXPECT_NE(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
  const auto built = desktopParts({}, nullptr).missing();
  EXPECT_EQ(std::find(built.begin(), built.end(), "network"), built.end());
}

}  // namespace
}  // namespace desktop
