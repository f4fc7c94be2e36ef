#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/header_marks.h"
#include "app/core/shell/whole_window.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "base/failure.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace core {
namespace {

namespace ui = engine::ui;

// A header of `above` pixels' offset with a mark at its end, under a cover and a column.
ui::Child header(double above, bool covered = false, std::optional<double> column = std::nullopt,
                 bool marked = true) {
  ui::Children parts{std::make_shared<ui::SizedBox>(std::nullopt, above)};
  if (marked) parts.push_back(ui::keyed("mark", std::make_shared<HeaderEnd>()));
  auto stack = std::make_shared<ui::Column>(parts);
  stack->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  return std::make_shared<HeaderCover>(covered, std::make_shared<HeaderColumn>(column, stack));
}

class HeaderEndTest : public ::testing::Test {
 protected:
  long long said() {
    h.settle();
    return HeaderEnd::changed().value() - start_;
  }
  void show(ui::Child tree) {
    start_ = HeaderEnd::changed().value();
    h.pump(std::move(tree));
  }
  ui::Harness h{{400, 300}};
  long long start_ = 0;
};

TEST_F(HeaderEndTest, MarksSayWhenTheyComeMoveChangeAndGo) {
  show(header(40));
  EXPECT_GE(said(), 1);
  EXPECT_EQ(HeaderEnd::marks(), 1u);
  EXPECT_EQ(h.byKey("mark").rect().width, 400);
  EXPECT_EQ(h.byKey("mark").rect().height, 0);

  struct Case {
    const char* what;
    ui::Child tree;
    bool says;
  };
  std::vector<Case> cases;
  cases.push_back({"the same place", header(40), false});
  cases.push_back({"moved down", header(60), true});
  cases.push_back({"covered", header(60, true), true});
  cases.push_back({"a column", header(60, true, 320.0), true});
  cases.push_back({"gone", header(60, true, 320.0, false), true});
  for (Case& c : cases) {
    show(c.tree);
    EXPECT_EQ(said() > 0, c.says) << c.what;
  }
  EXPECT_EQ(HeaderEnd::marks(), 0u);
}

TEST(HeaderEndInPages, ThePageScaffoldMarksWhereItsHeaderEnds) {
  Sms sms;
  sms.install(std::make_shared<MemoryCalls>());
  AppState settings{sms};
  ui::Harness h{{400, 300}};
  h.pump(std::make_shared<ZelkoDoviridazApp>(settings, std::make_shared<ZelkoPage>("Inbox", nullptr)));
  h.settle();
  ASSERT_EQ(h.byType<HeaderEnd>().size(), 1u);
  EXPECT_EQ(HeaderEnd::marks(), 1u);
  EXPECT_EQ(h.byType<HeaderEnd>().rect().top,
            h.byText("Inbox").rect().bottom() + (56 - h.byText("Inbox").rect().height) / 2);
}

TEST(TopBarLightsTest, OnlyWhenAsked) {
  auto probe = std::make_shared<ui::SizedBox>(1, 1);
  EXPECT_EQ(lightsIf(false, probe), probe);
  EXPECT_NE(std::dynamic_pointer_cast<const TopBarLights>(lightsIf(true, probe)), nullptr);
}

TEST(WholeWindowTest, TheOverlayFollowsWhateverThePlayerSays) {
  struct Case {
    const char* what;
    WholeWindow::PlayerCall player;
  };
  std::vector<std::string> asked;
  const Case cases[] = {
      {"no player", nullptr},
      {"a player",
       [&asked](std::string method) -> base::Task<void> {
         asked.push_back(method);
         co_return;
       }},
      {"a failing player",
       [&asked](std::string method) -> base::Task<void> {
         asked.push_back(method);
         throw zelko::Failure("No full screen here");
         co_return;
       }},
  };
  for (const Case& c : cases) {
    WholeWindow::player() = c.player;
    std::vector<bool> shown;
    bool done = false;
    [](std::vector<bool>* shown, bool* done) -> base::Task<void> {
      co_await WholeWindow::set(true, [shown](bool on) { shown->push_back(on); });
      co_await WholeWindow::set(false, [shown](bool on) { shown->push_back(on); });
      *done = true;
    }(&shown, &done);
    base::drain();
    EXPECT_TRUE(done) << c.what;
    EXPECT_EQ(shown, (std::vector<bool>{true, false})) << c.what;
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Utils.EnterNativeFullscreen", "Utils.ExitNativeFullscreen",
                                             "Utils.EnterNativeFullscreen", "Utils.ExitNativeFullscreen"}));
  WholeWindow::gone();
  base::drain();
  EXPECT_EQ(asked.back(), "Utils.ExitNativeFullscreen");
  WholeWindow::player() = nullptr;
  EXPECT_FALSE(MacChrome::draggable());
}

}  // namespace
}  // namespace core
