#include "app/settings/services/usage_views.h"

#include <gtest/gtest.h>

#include "app/core/state/app_state.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"

namespace services {
namespace {

namespace ui = engine::ui;
using vendrel::make;

// A screen's own view: meaningful for "where".
class FriendRow : public ui::StatelessComponent {
 public:
  explicit FriendRow(std::string label) : label(std::move(label)) {}
  ui::Child build(ui::BuildContext&) const override {
    auto pressable = make<vendrel::VendrelPressable>(
        [](ui::BuildContext&, const vendrel::PressState&) { return make<ui::SizedBox>(100.0, 40.0); });
    pressable->onTap = [] {};
    pressable->semanticLabel = label;
    return ui::keyed("row", pressable);
  }
  std::string label;
};

TEST(UsageViews, PressesRecordTheControlAndOnlyOwnWords) {
  core::AppState state;
  base::FakeClock clock;
  Analytics analytics(&clock);
  Analytics::Environment environment;
  environment.ownWords = {"Add a friend"};
  analytics.start(state, environment);
  installPressHook(analytics);
  ui::Harness h({400, 300});
  for (const auto& [label, expectLabel] :
       std::vector<std::pair<std::string, bool>>{{"Ana Lima", false}, {"Add a friend", true}}) {
    h.pump(settings::testing::themed(make<ui::Center>(make<FriendRow>(label))));
    h.settle();
    h.tap(h.byKey("row"));
    h.settle();
    const auto& tap = analytics.queue().back();
    EXPECT_EQ(tap["event"], "tap");
    EXPECT_EQ(tap["properties"]["where"], "FriendRow");
    EXPECT_EQ(tap["properties"].contains("label"), expectLabel) << label;
  }
  vendrel::pressHook() = nullptr;
  EXPECT_TRUE(isPlumbing(ui::SizedBox(1.0, 1.0)));
  EXPECT_FALSE(isPlumbing(FriendRow("x")));
  EXPECT_EQ(usageTypeName(FriendRow("x")), "FriendRow");
}

TEST(UsageViews, UsageScreensNameTheFloors) {
  static core::AppState state;
  Analytics& analytics = Analytics::instance();
  analytics.start(state, {});
  ui::Harness h({400, 300});
  h.pump(make<UsageLayerScope>(UsageLayer::list, true, true,
                               make<UsageScreen>("friends", make<ui::SizedBox>(1.0, 1.0))));
  h.settle();
  EXPECT_EQ(analytics.currentScreen(), "friends");
  h.pump(make<UsageLayerScope>(UsageLayer::list, true, true,
                               make<UsageScreen>("contacts", make<ui::SizedBox>(1.0, 1.0))));
  h.settle();
  EXPECT_EQ(analytics.currentScreen(), "contacts");
  // A pushed page that is not the current route: renaming it changes nothing.
  h.pump(make<UsageLayerScope>(UsageLayer::app, false, false,
                               make<UsageScreen>("a", make<ui::SizedBox>(1.0, 1.0))));
  h.settle();
  h.pump(make<UsageLayerScope>(UsageLayer::app, false, false,
                               make<UsageScreen>("b", make<ui::SizedBox>(1.0, 1.0))));
  h.settle();
  EXPECT_EQ(analytics.currentScreen(), "contacts");
  vendrel::pressHook() = nullptr;
}

}  // namespace
}  // namespace services
