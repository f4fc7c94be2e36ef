#include "vendrel/src/components/toast.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/atk_bridge.h"
#include "engine/ui/semantics.h"
#include "engine/ui/tests/atk_event_log.h"
#include "vendrel/src/components/tests/test_support.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Hands out the controller of the provider above it.
class ControllerProbe : public ui::StatelessComponent {
 public:
  explicit ControllerProbe(VendrelToastController** slot) : slot(slot) {}
  ui::Child build(ui::BuildContext& context) const override {
    *slot = &VendrelToast::of(context);
    return make<ui::SizedBox>(10.0, 10.0);
  }
  VendrelToastController** slot;
};

class ToastTest : public ::testing::Test {
 protected:
  void pumpApp(bool reducedMotion = false) {
    ui::MediaData media;
    media.size = {600, 400};
    media.reduceMotion = reducedMotion;
    h.root().setMedia(media);
    h.pump(themed(make<VendrelToastProvider>(make<ControllerProbe>(&toasts))));
    ASSERT_NE(toasts, nullptr);
  }
  void show(const std::string& text, VendrelToastTone tone = VendrelToastTone::neutral,
            std::optional<VendrelToastAction> action = std::nullopt) {
    toasts->toast(make<ui::Text>(text), std::move(action), tone);
  }
  bool visible(const std::string& text) { return h.byText(text).found(); }

  ui::Harness h{{600, 400}};
  VendrelToastController* toasts = nullptr;
};

TEST_F(ToastTest, EachToneStaysItsOwnTime) {
  pumpApp();
  struct Case {
    VendrelToastTone tone;
    ui::Micros time;
  } cases[] = {{VendrelToastTone::success, ui::ms(3500)},
               {VendrelToastTone::danger, ui::ms(7000)},
               {VendrelToastTone::neutral, ui::ms(4500)}};
  for (const Case& c : cases) {
    show("hello");
    show("toast", c.tone);  // replaces the first at once, and restarts the time
    h.advance(c.time - ui::ms(100));
    EXPECT_TRUE(visible("toast"));
    h.advance(ui::ms(200));
    h.advance(ui::ms(1000));  // the exit spring settles and the entry leaves the list
    EXPECT_FALSE(visible("toast"));
    EXPECT_FALSE(visible("hello"));
  }
}

TEST_F(ToastTest, AReplacedToastsTimerCannotDismissItsSuccessor) {
  pumpApp();
  show("first", VendrelToastTone::success);
  h.advance(ui::ms(3000));
  show("second", VendrelToastTone::danger);
  h.advance(ui::ms(1000));  // past the first toast's 3.5 s
  EXPECT_TRUE(visible("second"));
  EXPECT_FALSE(visible("first"));
  h.advance(ui::ms(6500));
  EXPECT_FALSE(visible("second"));
}

TEST_F(ToastTest, ActionRunsThenDismissesAndDismissButtonOnlyDismisses) {
  pumpApp();
  std::vector<std::string> log;
  show("deleted", VendrelToastTone::neutral, VendrelToastAction{"Undo", [&] { log.push_back("undo"); }});
  h.advance(ui::ms(500));
  h.tap(h.byText("Undo"));
  EXPECT_EQ(log, std::vector<std::string>{"undo"});
  h.advance(ui::ms(1000));
  EXPECT_FALSE(visible("deleted"));

  show("saved", VendrelToastTone::info, VendrelToastAction{"Open", [&] { log.push_back("open"); }});
  h.advance(ui::ms(500));
  const ui::SemanticsNode* dismiss = h.root().semantics().findByLabel("Dismiss");
  ASSERT_NE(dismiss, nullptr);
  h.tap(dismiss->rect.center());
  h.advance(ui::ms(1000));
  EXPECT_FALSE(visible("saved"));
  EXPECT_EQ(log.size(), 1u);

  show("body");
  h.advance(ui::ms(500));
  h.tap(h.byText("body"));
  h.advance(ui::ms(1000));
  EXPECT_FALSE(visible("body"));
}

TEST_F(ToastTest, ReducedMotionShowsAtOnceAndLeavesOneFrameAfterDismissal) {
  pumpApp(true);
  show("quiet");
  h.pump();
  ASSERT_TRUE(visible("quiet"));
  double bottom = h.byText("quiet").rect().bottom();
  h.advance(ui::ms(100));
  EXPECT_DOUBLE_EQ(h.byText("quiet").rect().bottom(), bottom);  // no movement
  h.advance(ui::ms(4500));
  h.pump();
  h.pump();
  EXPECT_FALSE(visible("quiet"));
}

// A screen reader hears a toast as it appears: a live region, polite unless it reports a failure.
TEST_F(ToastTest, AToastIsAnnouncedAsALiveRegion) {
  pumpApp();
  ui::AtkBridge bridge([&](int id, ui::SemanticsAction a) { return h.root().semantics().perform(id, a); });
  bridge.update(h.root().semantics().root());
  struct Case {
    VendrelToastTone tone;
    std::string text, politeness;
  } cases[] = {{VendrelToastTone::success, "Message sent", "polite"},
               {VendrelToastTone::danger, "Could not send", "assertive"}};
  for (const Case& c : cases) {
    ui::testing::AtkEventLog log;
    show(c.text, c.tone);
    h.advance(ui::ms(300));
    bridge.update(h.root().semantics().root());
    std::vector<AtkObject*> regions;
    for (const ui::testing::AtkEvent& e : log.events)
      if (e.signal == "state-change::showing" && e.on) regions.push_back(e.source);
    ASSERT_EQ(regions.size(), 1u) << c.text;
    AtkObject* toast = regions[0];
    EXPECT_EQ(ui::testing::attributesOf(toast).at("live"), c.politeness);
    EXPECT_EQ(ui::testing::textsBelow(toast), c.text + "\n");
    bool added = false;
    for (const ui::testing::AtkEvent& e : log.events)
      added |= e.signal == "children-changed::add" && e.child == toast;
    EXPECT_TRUE(added) << c.text;
  }
}

TEST_F(ToastTest, OfWithoutProviderFails) {
  h.pump(themed(make<ui::SizedBox>(10.0, 10.0)));
  try {
    VendrelToast::of(h.byType<ui::SizedBox>().first());
    FAIL() << "expected a failure";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "VendrelToast.of must be used within a VendrelToastProvider");
  }
}

}  // namespace
}  // namespace vendrel
