#include "app/core/stranger/stranger_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/directionality.h"

namespace core {
namespace {

namespace ui = engine::ui;

const std::string kNumber = "+15550009876";

class StrangerLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = std::make_shared<MemoryCalls>(CallsKind::phoneChannel);
    Sms::instance().install(calls);
  }

  // The banner at the top of an otherwise empty conversation, or nothing once it has been put away.
  void show(const std::string& kind, bool shown = true, bool rightToLeft = false) {
    ui::Child home = shown ? ui::Child(std::make_shared<StrangerLine>(kNumber, kind, [this] { ++notNow; }))
                           : ui::Child(std::make_shared<ui::SizedBox>(0.0, 0.0));
    auto column = std::make_shared<ui::Column>(ui::Children{home});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    h.pump(std::make_shared<ZelkoDoviridazApp>(
        settings, std::make_shared<vendrel::VendrelDirectionality>(rightToLeft, column)));
    settle();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      base::drain();
      h.settle();
    }
  }
  void tap(const std::string& button) {
    h.tap(h.byKey("stranger-" + button));
    settle();
  }

  std::shared_ptr<MemoryCalls> calls;
  Sms sms;
  AppState settings{sms};
  ui::Harness h{{720, 200}};
  int notNow = 0;
};

TEST_F(StrangerLineTest, TheKindPicksTheIconAndText) {
  struct Case {
    std::string kind, icon, text;
  };
  const Case cases[] = {
      {"spam", "triangle-alert", "Not in your contacts \u00b7 likely spam"},
      {"business", "receipt", "Not in your contacts \u00b7 looks like a business"},
      {"Spam", "user-round", "Not in your contacts \u00b7 could be someone you know"},
      {"", "user-round", "Not in your contacts \u00b7 could be someone you know"},
      {"friend", "user-round", "Not in your contacts \u00b7 could be someone you know"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(strangerLook(c.kind).icon, c.icon);
    EXPECT_EQ(strangerLook(c.kind).danger, c.kind == "spam");
    show(c.kind);
    EXPECT_TRUE(h.byText(c.text).found());
    for (const char* label : {"Save", "Block", "Not now"})
      EXPECT_TRUE(h.byText(label).found()) << label;
  }
  EXPECT_TRUE(calls->log().empty());
}

TEST_F(StrangerLineTest, TheRowReadsFromTheStartOfTheLine) {
  for (bool rightToLeft : {false, true}) {
    SCOPED_TRACE(rightToLeft);
    show("spam", true, rightToLeft);
    const double text = h.byText("Not in your contacts \u00b7 likely spam").center().x;
    const double save = h.byText("Save").center().x;
    const double notNow = h.byText("Not now").center().x;
    EXPECT_EQ(text < save, !rightToLeft);
    EXPECT_EQ(save < notNow, !rightToLeft);
  }
}

TEST_F(StrangerLineTest, EveryButtonIsAReadableButton) {
  show("spam");
  for (const char* label : {"Save", "Block", "Not now"}) {
    const ui::SemanticsNode* node = h.root().semantics().findByLabel(label);
    ASSERT_NE(node, nullptr) << label;
    EXPECT_EQ(node->properties.role, ui::SemanticsRole::button) << label;
    EXPECT_TRUE(node->properties.onTap) << label;
  }
  h.root().semantics().perform(h.root().semantics().findByLabel("Not now")->id, ui::SemanticsAction::tap);
  settle();
  EXPECT_EQ(notNow, 1);
}

TEST_F(StrangerLineTest, SaveAsksTheContactsApp) {
  calls->answer("addContact", true);
  show("business");
  tap("Save");
  ASSERT_EQ(calls->count("addContact"), 1u);
  EXPECT_EQ(calls->log().back().arguments.value("address", ""), kNumber);
  EXPECT_FALSE(h.byText("No contacts app to save it in").found());
}

TEST_F(StrangerLineTest, SaveWithoutAContactsAppSaysSoAndDoesNothingElse) {
  calls->answer("addContact", false);
  show("business");
  tap("Save");
  EXPECT_TRUE(h.byText("No contacts app to save it in").found());
  EXPECT_EQ(calls->log().size(), 1u);
  EXPECT_EQ(notNow, 0);
}

TEST_F(StrangerLineTest, BlockBlocksTheNumberAndSaysSo) {
  calls->answer("setBlocked", nullptr);
  show("spam");
  tap("Block");
  ASSERT_EQ(calls->count("setBlocked"), 1u);
  const base::Json& args = calls->log().back().arguments;
  EXPECT_EQ(args.value("address", ""), kNumber);
  EXPECT_EQ(args.value("blocked", false), true);
  EXPECT_TRUE(h.byText("Blocked").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/stranger_line.png"));
}

TEST_F(StrangerLineTest, AFailedBlockBecomesADangerToast) {
  calls->fail("setBlocked", "the phone said no");
  show("spam");
  tap("Block");
  EXPECT_TRUE(h.byText("Couldn't block: the phone said no").found());
  EXPECT_FALSE(h.byText("Blocked").found());
}

TEST_F(StrangerLineTest, NotNowRunsOnlyItsAction) {
  show("");
  tap("Not now");
  EXPECT_EQ(notNow, 1);
  EXPECT_TRUE(calls->log().empty());
}

TEST_F(StrangerLineTest, NoToastOnceTheBannerHasGone) {
  calls->answer("setBlocked", nullptr);
  calls->answer("addContact", false);
  show("spam");
  calls->hold(true);
  tap("Block");
  tap("Save");
  show("spam", false);
  calls->release();
  settle();
  EXPECT_EQ(calls->count("setBlocked"), 1u);
  EXPECT_FALSE(h.byText("Blocked").found());
  EXPECT_FALSE(h.byText("No contacts app to save it in").found());
}

}  // namespace
}  // namespace core
