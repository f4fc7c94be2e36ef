#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/state/app_state.h"
#include "app/core/state/root_seams.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/doviridaz/ui/thread/thread_screen.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;

constexpr std::int64_t kNow = 1'765'000'000'000;

class ThreadShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    core::shellPages() = core::ShellPages{};
    // The list draws with the looks' app tokens, as in the app.
    core::rootSeams().sheet = [](const core::AppState&) { return settings::testing::settingsSheet(); };
    core::Sms::instance().install(calls);
    calls->threads()[7] = Json{{"id", 7},
                               {"date", kNow},
                               {"snippet", "See you at eight"},
                               {"people", Json::array({{{"name", "Ann Lee"}, {"address", "+15550101"}}})}};
    calls->messages()[7].push_back(Json{{"id", 101},
                                        {"kind", "sms"},
                                        {"address", "+15550101"},
                                        {"body", "See you at eight"},
                                        {"date", kNow},
                                        {"outgoing", false},
                                        {"state", "sent"}});
  }
  void TearDown() override {
    core::rootSeams().sheet = nullptr;
    core::shellPages() = core::ShellPages{};
    core::mainConversationList() = nullptr;
  }
  void settle() {
    for (int i = 0; i < 8; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }

  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link);
  core::AppState settings{core::Sms::instance()};
  ui::Harness h{{1100, 700}};
};

TEST_F(ThreadShellTest, OpeningARowOfTheListOpensItsThreadBesideIt) {
  offerThreadToTheShell();
  ASSERT_TRUE(core::shellPages().conversation);
  ASSERT_TRUE(core::shellPages().conversations);
  ui::MediaData media;
  media.size = {1100, 700};
  h.root().setMedia(media);
  h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, std::make_shared<core::AppShell>()));
  settle();
  ASSERT_TRUE(h.byKey(ui::Key("t:7")).found());
  h.tap(h.byKey(ui::Key("t:7")));
  settle();
  EXPECT_TRUE(h.byKey(ui::Key("row-sms:101")).found()) << "the thread's messages show in the pane";
  EXPECT_TRUE(h.byKey(ui::Key("composer-field")).found());
  EXPECT_EQ(calls->count("markRead"), 1u);
  h.writePng(::testing::TempDir() + "thread_in_shell.png");
}

}  // namespace
}  // namespace doviridaz
