#include "app/core/shell/circle_members_aside.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace core {
namespace {

namespace ui = engine::ui;

TEST(CircleMembersAsideTest, HeadButtonsAndTheListOfTheCircle) {
  Sms sms;
  sms.install(std::make_shared<MemoryCalls>());
  AppState settings{sms};
  ui::Harness h{{600, 500}};
  ui::MediaData media;
  media.size = {600, 500};
  h.root().setMedia(media);
  int added = 0, closed = 0;
  double width = 0;
  CircleMembersAside::membersList() = [](ui::BuildContext&, const std::string& seed) -> ui::Child {
    return std::make_shared<ui::Text>("members of " + seed);
  };
  auto probe = std::make_shared<vendrel::BuildHere>([&](ui::BuildContext& context) -> ui::Child {
    width = CircleMembersAside::widthOf(vendrel::VendrelTheme::of(context));
    return std::make_shared<ui::Align>(
        ui::Alignment{1, 0},
        std::make_shared<ui::SizedBox>(width, std::nullopt,
                                       std::make_shared<CircleMembersAside>(
                                           "s1", [&closed] { ++closed; }, [&added] { ++added; })));
  });
  h.pump(std::make_shared<ZelkoDoviridazApp>(settings, probe));
  h.settle();
  EXPECT_EQ(width, 17 * 16);
  EXPECT_TRUE(h.byText("Members").found());
  EXPECT_TRUE(h.byText("members of s1").found());
  EXPECT_TRUE(h.root().semantics().findByLabel("Members"));
  h.tap(h.byKey("members-add-people"));
  h.tap(h.byKey("members-close"));
  h.settle();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/shell_members_aside.png"));
  CircleMembersAside::membersList() = nullptr;
}

}  // namespace
}  // namespace core
