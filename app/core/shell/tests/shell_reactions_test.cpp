#include "app/core/shell/shell_reactions.h"

#include "app/core/shell/shell_events.h"
#include "app/core/shell/tests/shell_fixture.h"
#include "base/failure.h"
#include "base/main_loop.h"
#include "vendrel/src/components/toast.h"

namespace core {
namespace {

namespace ui = engine::ui;

// A stand-in for the services behind the shell's reactions, recording what the shell asks of them.
class FakeEvents : public ShellEvents {
 public:
  bool ringing() const override { return rings; }
  base::Task<void> answerRing(std::string action) override {
    answered.push_back(action);
    if (refuse) throw zelko::Failure("The call is over");
    co_return;
  }
  std::optional<std::string> removal() const override { return removedFrom; }
  void clearRemoval() override { removedFrom.reset(); }
  std::optional<std::string> callEnded() const override { return ended; }
  void clearCallEnded() override { ended.reset(); }
  std::optional<std::string> openCircleSeed() const override { return openSeed; }
  bool openCircle(const std::string& seed) override {
    opened.push_back(seed);
    return true;
  }
  void renewInviteWords() override { ++renewed; }
  base::Task<void> takeHeldLink() override {
    ++heldLinks;
    co_return;
  }
  void promptUsername() override { ++prompts; }
  std::optional<std::string> takeHeldAddMe() override { return std::exchange(addMe, std::nullopt); }
  void askToAdd(const std::string& link) override { asked.push_back(link); }
  base::Task<void> whatsNew() override {
    log.push_back("whats new");
    co_await whatsNewDone.task();
  }
  void finishWhatsNew() {
    if (!whatsNewFinished) whatsNewDone.complete();
    whatsNewFinished = true;
  }
  base::Task<void> earningGuide() override {
    log.push_back("guide");
    co_return;
  }
  void packGifts() override { log.push_back("gifts"); }

  bool rings = false, refuse = false;
  std::optional<std::string> removedFrom, ended, openSeed, addMe;
  std::vector<std::string> answered, opened, asked, log;
  int renewed = 0, heldLinks = 0, prompts = 0;
  base::Completer<void> whatsNewDone;
  bool whatsNewFinished = false;
};

class ShellReactionsTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ShellEvents::install(events);
    Sms::instance().install(std::make_shared<MemoryCalls>());
  }
  void TearDown() override {
    events->finishWhatsNew();
    settle();
    ShellEvents::install(nullptr);
    ShellFixture::TearDown();
  }
  void settle() {
    for (int i = 0; i < 4; ++i) {
      base::drain();
      h.settle();
    }
  }
  void join(const std::string& seed) {
    events->joins().add({seed, "Ivo joined Den"});
    settle();
  }
  bool toasted(const std::string& text) { return h.byText(text).found(); }
  std::shared_ptr<FakeEvents> events = std::make_shared<FakeEvents>();
};

TEST_F(ShellReactionsTest, AfterTheFirstFrameHeldLinksAndThePromptAreTakenOnce) {
  events->addMe = "https://x.example/add/ana";
  start({1280, 800});
  settle();
  EXPECT_EQ(events->heldLinks, 1);
  EXPECT_EQ(events->prompts, 1);
  EXPECT_EQ(events->asked, (std::vector<std::string>{"https://x.example/add/ana"}));
  h.advance(ui::ms(30'000), ui::ms(1000));
  EXPECT_EQ(events->renewed, 1);
}

TEST_F(ShellReactionsTest, GiftsWaitForTheStartUpSheetsThenFollowTheProfile) {
  start({1280, 800});
  events->profileChanged();
  settle();
  EXPECT_TRUE(events->log.empty());
  h.advance(ui::ms(600));
  settle();
  EXPECT_EQ(events->log, (std::vector<std::string>{"whats new"}));
  events->profileChanged();
  settle();
  events->finishWhatsNew();
  settle();
  EXPECT_EQ(events->log, (std::vector<std::string>{"whats new", "guide", "gifts"}));
  events->profileChanged();
  settle();
  EXPECT_EQ(events->log.back(), "gifts");
  EXPECT_EQ(events->log.size(), 4u);
}

TEST_F(ShellReactionsTest, JoinsFollowTheSettingAndTheForeground) {
  struct Case {
    std::optional<std::string> setting;
    ui::AppLifecycle life;
    bool shown;
  };
  const Case cases[] = {
      {std::nullopt, ui::AppLifecycle::resumed, true}, {"on", ui::AppLifecycle::resumed, true},
      {"off", ui::AppLifecycle::resumed, false},       {"yes", ui::AppLifecycle::resumed, false},
      {std::nullopt, ui::AppLifecycle::hidden, false},
  };
  start({1280, 800});
  for (const Case& c : cases) {
    if (c.setting) settings.set("notif_joins", *c.setting);
    h.root().setLifecycle(c.life);
    join("other");
    EXPECT_EQ(toasted("Ivo joined Den"), c.shown) << c.setting.value_or("unset");
    h.root().setLifecycle(ui::AppLifecycle::resumed);
    h.advance(ui::ms(10'000), ui::ms(500));  // the toast goes
    ASSERT_FALSE(toasted("Ivo joined Den"));
    settings.set("notif_joins", "on");
  }
}

TEST_F(ShellReactionsTest, AJoinElsewhereOffersToOpenThatCircle) {
  start({1280, 800});
  events->openSeed = "here";
  join("here");
  EXPECT_TRUE(toasted("Ivo joined Den"));
  EXPECT_FALSE(toasted("Open"));
  h.advance(ui::ms(10'000), ui::ms(500));
  join("there");
  ASSERT_TRUE(toasted("Open"));
  h.tap(h.byText("Open"));
  settle();
  EXPECT_EQ(events->opened, (std::vector<std::string>{"there"}));
}

TEST_F(ShellReactionsTest, RingActionsOnlyWhileSomethingRings) {
  start({1280, 800});
  Sms::instance().deliver({{"type", "ringAction"}, {"do", "join"}});
  settle();
  EXPECT_TRUE(events->answered.empty());
  events->rings = true;
  events->refuse = true;
  Sms::instance().deliver({{"type", "ringAction"}, {"do", "join"}});
  settle();
  EXPECT_EQ(events->answered, (std::vector<std::string>{"join"}));
  EXPECT_TRUE(toasted("Couldn't answer: The call is over"));
}

TEST_F(ShellReactionsTest, NotesAreShownOnceAndNoticesAsToasts) {
  start({1280, 800});
  const std::vector<std::pair<std::function<void()>, std::string>> steps = {
      {[&] {
         events->removedFrom = "Den";
         events->changed();
       },
       "You were removed from Den"},
      {[&] {
         events->ended = "Ivo ended the call";
         events->changed();
       },
       "Ivo ended the call"},
      {[&] { events->nameNotices().add("@ana is now called Ana Lima"); }, "@ana is now called Ana Lima"},
      {[&] {
         events->notices().add({"withdrawn", "Pack Dusk was withdrawn", "dusk"});
       },
       "Pack Dusk was withdrawn"},
  };
  for (const auto& [step, text] : steps) {
    step();
    settle();
    EXPECT_TRUE(toasted(text)) << text;
  }
  EXPECT_FALSE(events->removedFrom);
  EXPECT_FALSE(events->ended);
}

TEST_F(ShellReactionsTest, NothingHappensWithTheAbsentServices) {
  ShellEvents::install(nullptr);
  start({1280, 800});
  h.advance(ui::ms(31'000), ui::ms(1000));
  Sms::instance().deliver({{"type", "ringAction"}, {"do", "decline"}});
  settle();
  EXPECT_FALSE(h.byType<vendrel::VendrelToast>().found());
}

}  // namespace
}  // namespace core
