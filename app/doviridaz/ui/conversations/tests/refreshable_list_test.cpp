#include "app/doviridaz/ui/conversations/refreshable_list.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/conversations/conversations_screen.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

TEST(PullRefresh, PullsPastSixtyOrOverscrollsRefreshOnceWhenTheyEnd) {
  struct Case {
    const char* what;
    double pulled;
    bool overscrolled;
    int refreshes;
  };
  for (const auto& c : std::vector<Case>{{"a 61-pixel pull", 61, false, 1},
                                         {"a 50-pixel pull", 50, false, 0},
                                         {"exactly 60", 60, false, 0},
                                         {"a short pull after an overscroll", 50, true, 1}}) {
    int refreshes = 0;
    PullRefresh pull([&] { ++refreshes; });
    if (c.overscrolled) pull.overscroll(-12, 0);
    pull.update(-c.pulled);
    EXPECT_EQ(refreshes, 0) << "nothing before the pull ends";
    pull.end();
    pull.end();
    EXPECT_EQ(refreshes, c.refreshes) << c.what;
  }
  int refreshes = 0;
  PullRefresh pull([&] { ++refreshes; });
  pull.overscroll(-5, 40);
  pull.overscroll(5, 0);
  pull.end();
  EXPECT_EQ(refreshes, 0) << "not while below the top, nor scrolling away from it";
}

TEST(RefreshableListScreen, PullingTheConversationListDownReloadsIt) {
  core::Sms sms;
  auto calls = std::make_shared<core::MemoryCalls>();
  sms.install(calls);
  calls->threads()[1] = core::Json{{"id", 1}, {"date", 1'765'000'000'000}, {"snippet", "hi"}};
  ListNeighbours neighbours;
  ui::Harness h({420, 500});
  h.pump(settings::testing::themed(std::make_shared<ConversationsScreen>(sms, neighbours)));
  for (int i = 0; i < 6; ++i) {
    base::drain();
    h.pump();
  }
  h.settle();
  auto pages = [&] {
    int n = 0;
    for (const auto& call : calls->log())
      n += call.method == "conversationsPage" ? 1 : 0;
    return n;
  };
  const int before = pages();
  h.drag({200, 200}, {0, 80});
  for (int i = 0; i < 6; ++i) {
    base::drain();
    h.pump();
  }
  EXPECT_GT(pages(), before);
  const int after = pages();
  h.drag({200, 200}, {0, 40});
  for (int i = 0; i < 6; ++i) {
    base::drain();
    h.pump();
  }
  EXPECT_EQ(pages(), after);
}

}  // namespace
}  // namespace doviridaz
