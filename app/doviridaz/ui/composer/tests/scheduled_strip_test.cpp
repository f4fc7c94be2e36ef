#include "app/doviridaz/ui/composer/scheduled_strip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "app/doviridaz/scheduled/scheduled.h"
#include "app/doviridaz/tests/doviridaz_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/focus.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/toast.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using testing::MapChoices;
using testing::utcMs;

const ScheduleTarget kAnn{"text", "+15550101", "Ann Lee"};
const ScheduleTarget kBo{"text", "+15550102", "Bo Park"};

class ScheduledStripTest : public testing::UtcTest {
 protected:
  void TearDown() override {
    for (const auto& m : std::vector<ScheduledMessage>(store.messages()))
      store.cancel(m.id);
  }
  // The strip at the foot of a window, as over a composer.
  void show(std::optional<ScheduleTarget> target, bool dark = false) {
    auto strip = std::make_shared<ScheduledStrip>(std::move(target));
    strip->store = &store;
    strip->clock = &clock;
    strip->pickTime = [this](ui::BuildContext&, std::optional<std::int64_t> from,
                             std::function<void(std::optional<std::int64_t>)> done) {
      asked.push_back(from);
      if (hold) {
        held = std::move(done);
      } else {
        done(answer);
      }
    };
    auto column = std::make_shared<ui::Column>(
        ui::Children{std::make_shared<ui::Expanded>(std::make_shared<ui::SizedBox>(0.0, 0.0)),
                     std::make_shared<ui::Padding>(ui::EdgeInsets::all(12), strip)});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    h.pump(settings::testing::themed(std::make_shared<vendrel::VendrelToastProvider>(column), dark));
    settle();
  }
  // Ann's lunch at noon today, in her strip.
  ScheduledMessage lunchForAnn() {
    auto m = store.add(kAnn, "Lunch?", utcMs(2026, 1, 1, 12, 0));
    show(kAnn);
    return m;
  }
  void settle() {
    for (int i = 0; i < 4; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }
  void open(const ScheduledMessage& m) {
    h.tap(h.byKey(ui::Key("scheduled-" + m.id)));
    settle();
  }
  void choose(const std::string& label) {
    h.tap(h.byKey(ui::Key("choice-" + label)));
    settle();
    h.advance(ui::ms(400));
    settle();
  }
  bool spoken(const std::string& label) {
    h.root().semantics().update(*h.root().rootElement());
    return h.root().semantics().findByLabel(label) != nullptr;
  }

  ui::Harness h{{420, 420}};
  base::FakeClock clock{utcMs(2026, 1, 1, 8, 0)};  // a Thursday
  bool sends = true;
  MapChoices choices;  // where a started store keeps its list; outlives it
  Scheduled store{clock, [this](const ScheduledMessage&) -> base::Task<bool> { co_return sends; }};
  std::vector<std::optional<std::int64_t>> asked;
  std::optional<std::int64_t> answer;
  bool hold = false;  // keep the page's answer in `held` for later
  std::function<void(std::optional<std::int64_t>)> held;
};

TEST_F(ScheduledStripTest, NothingWithoutATargetOrWithoutMessagesForIt) {
  show(std::nullopt);
  EXPECT_FALSE(h.byKey(ui::Key("scheduled-strip")).found());
  store.add(kAnn, "Lunch?", utcMs(2026, 1, 1, 12, 0));
  settle();
  EXPECT_FALSE(h.byKey(ui::Key("scheduled-strip")).found()) << "a strip without a target shows nothing";

  h.pump(std::make_shared<ui::SizedBox>(0.0, 0.0));
  show(kBo);
  EXPECT_FALSE(h.byKey(ui::Key("scheduled-strip")).found()) << "Ann's message is not Bo's";
}

TEST_F(ScheduledStripTest, OneRowPerMessageForTheTargetInListOrderFollowingTheStore) {
  show(kAnn);
  EXPECT_FALSE(h.byKey(ui::Key("scheduled-strip")).found());
  const auto later = store.add(kAnn, "Dinner at eight?", utcMs(2026, 1, 3, 18, 0));
  const auto elsewhere = store.add(kBo, "Not for Ann", utcMs(2026, 1, 1, 10, 0));
  const auto sooner = store.add(kAnn,
                                "Call me when you land, the flight was moved to the morning and the "
                                "gate changed twice",
                                utcMs(2026, 1, 2, 9, 0));
  settle();
  ASSERT_TRUE(h.byKey(ui::Key("scheduled-strip")).found()) << "it follows the store";
  auto first = h.byKey(ui::Key("scheduled-" + sooner.id));
  auto second = h.byKey(ui::Key("scheduled-" + later.id));
  ASSERT_TRUE(first.found());
  ASSERT_TRUE(second.found());
  EXPECT_LT(first.rect().top, second.rect().top) << "earliest first, as the list keeps them";
  EXPECT_FALSE(h.byKey(ui::Key("scheduled-" + elsewhere.id)).found());
  EXPECT_TRUE(h.byText("Tomorrow, 9:00 AM").found());
  EXPECT_TRUE(h.byText("Saturday, 6:00 PM").found());
  EXPECT_TRUE(spoken("Scheduled for Saturday, 6:00 PM: Dinner at eight?"));
  EXPECT_LE(first.rect().right(), 420 - 12 + 0.5) << "a long text stays on one line, cut";
  h.writePng(::testing::TempDir() + "scheduled_strip.png");
}

TEST_F(ScheduledStripTest, CancelTakesItAway) {
  const auto m = lunchForAnn();
  open(m);
  EXPECT_TRUE(h.byText("Scheduled for Today, 12:00 PM").found()) << "the sheet's title";
  for (const char* label : {"Send now", "Change the time", "Cancel"})
    EXPECT_TRUE(h.byKey(ui::Key(std::string("choice-") + label)).found()) << label;
  choose("Cancel");
  EXPECT_TRUE(store.messages().empty());
  EXPECT_FALSE(h.byKey(ui::Key("scheduled-" + m.id)).found());
  EXPECT_FALSE(h.byKey(ui::Key("scheduled-strip")).found());
}

// A message the timer gave up on reads "Not sent"; moving it schedules it afresh.
TEST_F(ScheduledStripTest, ChangingTheTimeSchedulesItAfreshUnderANewId) {
  choices.values["scheduled_messages"] = R"([{"id":"1-0","k":"text","t":"+15550101","x":"Lunch?","at":)" +
                                         std::to_string(utcMs(2026, 1, 1, 7, 0)) +
                                         R"(,"w":"Ann Lee","n":3,"p":"Couldn't reach them just now."}])";
  store.start(choices);
  ASSERT_EQ(store.messages().size(), 1u);
  show(kAnn);
  EXPECT_TRUE(h.byText("Not sent").found());
  EXPECT_TRUE(spoken("Scheduled for Today, 7:00 AM: Lunch?"));
  h.writePng(::testing::TempDir() + "scheduled_strip_not_sent.png");

  // Backing out of the time page changes nothing.
  open(store.messages().front());
  choose("Change the time");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], utcMs(2026, 1, 1, 7, 0)) << "the page starts at the message's time";
  ASSERT_EQ(store.messages().size(), 1u);
  EXPECT_EQ(store.messages().front().id, "1-0");

  answer = utcMs(2026, 1, 2, 9, 30);
  open(store.messages().front());
  choose("Change the time");
  ASSERT_EQ(store.messages().size(), 1u);
  const ScheduledMessage& moved = store.messages().front();
  EXPECT_NE(moved.id, "1-0");
  EXPECT_EQ(moved.at, utcMs(2026, 1, 2, 9, 30));
  EXPECT_EQ(moved.tries, 0);
  EXPECT_EQ(moved.text, "Lunch?");
  EXPECT_EQ(moved.kind, "text");
  EXPECT_EQ(moved.target, "+15550101");
  EXPECT_EQ(moved.where, "Ann Lee");
  EXPECT_EQ(choices.values["scheduled_messages"].find("1-0"), std::string::npos) << "the old one is gone";
  EXPECT_TRUE(h.byText("Tomorrow, 9:30 AM").found());
  EXPECT_FALSE(h.byText("Not sent").found());
}

// A message that went (or was cancelled) while the time page was open is not put back to go again.
TEST_F(ScheduledStripTest, AMessageGoneMeanwhileIsNotScheduledAgain) {
  const auto m = lunchForAnn();
  hold = true;
  open(m);
  choose("Change the time");
  ASSERT_TRUE(held);
  store.cancel(m.id);  // or the timer sent it
  held(utcMs(2026, 1, 2, 9, 0));
  EXPECT_TRUE(store.messages().empty());
}

TEST_F(ScheduledStripTest, SendNowThatFailsSaysSoAndKeepsIt) {
  const auto m = lunchForAnn();
  sends = false;
  open(m);
  choose("Send now");
  EXPECT_TRUE(h.byText("Couldn't send it just now.").found());
  ASSERT_EQ(store.messages().size(), 1u);
  EXPECT_EQ(store.messages().front().tries, 1);
  EXPECT_EQ(store.messages().front().problem, Scheduled::kRefused);
  h.advance(ui::ms(8000));
  settle();

  sends = true;
  open(store.messages().front());
  choose("Send now");
  EXPECT_TRUE(store.messages().empty());
  EXPECT_FALSE(h.byText("Couldn't send it just now.").found());
  EXPECT_FALSE(h.byKey(ui::Key("scheduled-strip")).found());
}

TEST_F(ScheduledStripTest, ReachedByKeyboardAndByRightClick) {
  const auto m = lunchForAnn();
  const ui::Rect row = h.byKey(ui::Key("scheduled-" + m.id)).rect();
  bool focused = false;
  for (int i = 0; i < 6 && !focused; ++i) {
    h.key(ui::keys::tab);
    h.pump();
    auto* node = h.root().focus().primaryFocus();
    focused = node && node->context() && node->context()->globalRect().top >= row.top - 1 &&
              node->context()->globalRect().bottom() <= row.bottom() + 1;
  }
  ASSERT_TRUE(focused);
  h.key(ui::keys::enter);
  settle();
  EXPECT_TRUE(h.byKey(ui::Key("choice-Send now")).found());
  h.key(ui::keys::escape);
  settle();
  h.advance(ui::ms(400));
  settle();
  EXPECT_FALSE(h.byKey(ui::Key("choice-Send now")).found());
  h.tap(h.byKey(ui::Key("scheduled-" + m.id)).center(), ui::kSecondaryButton);
  settle();
  EXPECT_TRUE(h.byKey(ui::Key("choice-Cancel")).found());
}

}  // namespace
}  // namespace doviridaz
