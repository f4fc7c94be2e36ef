#include "app/core/state/app_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_scope.h"
#include "app/core/state/look.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/directionality.h"

namespace core {
namespace {

namespace ui = engine::ui;

class AppStateTest : public ::testing::Test {
 protected:
  AppStateTest() { sms.install(calls); }

  std::size_t writes() const { return calls->count("setPref"); }

  Sms sms;
  std::shared_ptr<MemoryCalls> calls = std::make_shared<MemoryCalls>();
  AppState state{sms};
};

TEST_F(AppStateTest, SetWritesBackAndTellsOnlyOnChange) {
  int told = 0;
  auto listening = state.listen([&] { ++told; });
  state.set("chat_bg", "");  // first time, even empty, is a change
  EXPECT_EQ(told, 1);
  state.set("chat_bg", "");
  EXPECT_EQ(told, 1);
  state.keep("analytics_queue", "[]");
  EXPECT_EQ(told, 1);
  base::runUntilDone(state.written());
  EXPECT_EQ(writes(), 2u);
  EXPECT_EQ(calls->prefs().at("chat_bg"), "");
  EXPECT_EQ(calls->prefs().at("analytics_queue"), "[]");
}

TEST_F(AppStateTest, FlagsReadOnOnlyForOn) {
  struct Case {
    const char* stored;  // nullptr: not stored
    bool fallback, on;
  } cases[] = {{nullptr, true, true}, {nullptr, false, false}, {"on", false, true},
               {"off", true, false},  {"yes", true, false},    {"", true, false}};
  for (const Case& c : cases) {
    AppState s(sms);
    if (c.stored) s.keep("effects", c.stored);
    EXPECT_EQ(s.flag("effects", c.fallback), c.on) << (c.stored ? c.stored : "missing");
  }
  EXPECT_TRUE(state.flag("read_reports"));
  state.setReadReports(false);
  EXPECT_EQ(state.choice("read_reports", ""), "off");
}

TEST_F(AppStateTest, TextPercentStepsAndFallsBack) {
  struct Case {
    const char* scale;  // nullptr: not stored
    const char* size;
    int percent;
  } cases[] = {
      {"112.4", nullptr, 110},  {"112.5", nullptr, 115}, {"40", nullptr, 80},     {"500", nullptr, 150},
      {nullptr, "larger", 130}, {nullptr, "small", 90},  {nullptr, "large", 115}, {nullptr, "huge", 100},
      {nullptr, nullptr, 100},  {"big", "large", 115},   {"", "small", 90},       {"-20", nullptr, 80},
      {"97.5", nullptr, 100},   {"inf", nullptr, 100},
  };
  for (const Case& c : cases) {
    AppState s(sms);
    if (c.scale) s.keep("text_scale", c.scale);
    if (c.size) s.keep("text_size", c.size);
    EXPECT_EQ(s.textPercent(), c.percent) << (c.scale ? c.scale : "-") << " / " << (c.size ? c.size : "-");
  }
  state.setTextPercent(123);
  EXPECT_EQ(state.choice("text_scale", ""), "125");
  EXPECT_EQ(AppState::textStep(152.4), 150);
}

TEST_F(AppStateTest, LooksTakeOverTheBubbleAndGiveItBack) {
  state.setBubble("white");
  state.setLook("mist");
  EXPECT_EQ(state.choice("bubble_before_look", ""), "white");
  EXPECT_EQ(state.choice(Look::packPref("zelko"), "?"), "mist");
  EXPECT_EQ(state.choice("theme_bubble", ""), "zelko");
  EXPECT_EQ(state.choice("look", ""), "mist");
  EXPECT_EQ(state.bubble(), "theme");

  state.setLook("sharp");
  EXPECT_EQ(state.choice(Look::packPref("zelko"), "?"), "mist");
  EXPECT_EQ(state.choice(Look::packPref("sharp"), "?"), "");
  EXPECT_EQ(state.bubble(), "theme");
  EXPECT_EQ(state.choice("theme_bubble", ""), "zelko");

  state.setLook("zelko");
  EXPECT_EQ(state.bubble(), "white");
  EXPECT_EQ(state.choice("theme_bubble", ""), "white");

  const std::size_t before = writes();
  state.setLook("zelko");  // already the look: nothing happens
  base::drain();
  EXPECT_EQ(writes(), before);
}

TEST_F(AppStateTest, LoadAddsTheBackendsSettingsAndSettlesARetiredLook) {
  calls->prefs() = {
      {"look", "dialup"}, {"bubble", "theme"}, {"bubble_before_look", "orange"}, {"emoji", "noto"}};
  state.keep("font", "readable");
  int told = 0;
  auto listening = state.listen([&] { ++told; });
  base::runUntilDone(state.load());
  EXPECT_EQ(state.emoji(), "noto");
  EXPECT_EQ(state.font(), "readable");
  EXPECT_EQ(state.choice("look", ""), "zelko");
  EXPECT_EQ(state.choice("theme_bubble", ""), "white");
  EXPECT_EQ(state.bubble(), "orange");
  EXPECT_GT(told, 0);  // settling told, loading itself does not

  AppState plain(sms);
  calls->prefs() = {{"look", "sharp"}};
  int plainTold = 0;
  auto plainListening = plain.listen([&] { ++plainTold; });
  base::runUntilDone(plain.load());
  EXPECT_EQ(plain.choice("look", ""), "sharp");
  EXPECT_EQ(plainTold, 0);
}

TEST_F(AppStateTest, FailedReadsKeepWhatIsHeld) {
  state.keep("theme", "dark");
  calls->fail("prefs", "no backend");
  base::runUntilDone(state.load());
  EXPECT_EQ(state.theme(), "dark");
  int told = 0;
  auto listening = state.listen([&] { ++told; });
  base::runUntilDone(state.reload());
  EXPECT_EQ(state.theme(), "dark");
  EXPECT_EQ(told, 0);

  calls->forget("prefs");
  calls->prefs() = {{"emoji", "noto"}};
  base::runUntilDone(state.reload());
  EXPECT_EQ(state.theme(), "system");  // replaced as a whole
  EXPECT_EQ(state.emoji(), "noto");
  EXPECT_EQ(told, 1);

  // The phone channel of a computer answers nothing: every accessor has its default.
  Sms bare;
  AppState fresh(bare);
  base::runUntilDone(fresh.load());
  EXPECT_TRUE(fresh.values().empty());
  EXPECT_EQ(fresh.textPercent(), 100);
}

TEST_F(AppStateTest, EnterSendsIsOnWithEveryDesktopBackend) {
  for (CallsKind kind : {CallsKind::standalone, CallsKind::link, CallsKind::deskOwn}) {
    Sms desktop;
    desktop.install(std::make_shared<MemoryCalls>(kind));
    EXPECT_TRUE(AppState(desktop).enterSends());
  }
  Sms phone;
  EXPECT_FALSE(AppState(phone).enterSends());
  state.setFlag("enter_sends", false);
  EXPECT_FALSE(state.enterSends());
}

TEST_F(AppStateTest, WithPrefixKeepsStoredOrder) {
  EXPECT_TRUE(state.withPrefix("filter_").empty());
  state.keep("filter_b", "1");
  state.keep("other", "x");
  state.keep("filter_a", "2");
  EXPECT_EQ(state.withPrefix("filter_").keys(), (std::vector<std::string>{"filter_b", "filter_a"}));
}

TEST_F(AppStateTest, DefaultsOfTheTypedAccessors) {
  EXPECT_TRUE(state.effects());
  EXPECT_TRUE(state.readReports());
  EXPECT_TRUE(state.foldReactions());
  EXPECT_TRUE(state.bigEmoji());
  EXPECT_EQ(state.emoji(), "system");
  EXPECT_EQ(state.bubble(), "white");
  EXPECT_EQ(state.font(), "default");
  EXPECT_EQ(state.theme(), "system");
  EXPECT_EQ(state.textSize(), "default");
  EXPECT_EQ(Look::of(state), "zelko");
}

// Counts its builds and reads the settings of the scope above.
class SettingsReader : public ui::StatelessComponent {
 public:
  SettingsReader(int* builds, std::string* theme) : builds(builds), theme(theme) {}
  ui::Child build(ui::BuildContext& context) const override {
    ++*builds;
    *theme = AppState::of(context).theme();
    return std::make_shared<ui::SizedBox>(10, 10);
  }
  int* builds;
  std::string* theme;
};

TEST_F(AppStateTest, ScopeRebuildsReadersOnEveryChange) {
  ui::Harness h({100, 100});
  int builds = 0;
  std::string theme;
  h.pump(std::make_shared<AppScope>(state, std::make_shared<SettingsReader>(&builds, &theme)));
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(theme, "system");
  state.setTheme("dark");
  h.pump();
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(theme, "dark");
  state.set("sounds", "off");  // a key the reader does not read still rebuilds it
  h.pump();
  EXPECT_EQ(builds, 3);
  state.keep("analytics_queue", "[1]");  // kept quietly: no rebuild
  h.pump();
  EXPECT_EQ(builds, 3);
}

TEST_F(AppStateTest, OfWithoutAScopeIsAProgrammingError) {
  ui::Harness h({100, 100});
  AppState* found = &state;
  bool threw = false;
  h.pump(std::make_shared<vendrel::BuildHere>([&](ui::BuildContext& context) -> ui::Child {
    found = AppState::maybeOf(context);
    try {
      AppState::of(context);
    } catch (const std::logic_error&) {
      threw = true;
    }
    return std::make_shared<ui::SizedBox>(1, 1);
  }));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace core
