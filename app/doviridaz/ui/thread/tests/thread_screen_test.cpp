#include "app/doviridaz/ui/thread/thread_screen.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/state/app_scope.h"
#include "app/core/state/app_state.h"
#include "app/doviridaz/scheduled/scheduled.h"
#include "app/doviridaz/tests/doviridaz_test_support.h"
#include "app/doviridaz/typing/typing.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_hooks.h"
#include "app/doviridaz/ui/parts/avatar.h"
#include "app/doviridaz/ui/parts/typing_dots_view.h"
#include "app/doviridaz/ui/thread/tests/thread_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/navigator.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/toast.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;
using testing::MapChoices;

constexpr std::int64_t kNow = testing::kThreadNow;

class ThreadScreenTest : public testing::AnnThread {
 protected:
  ThreadScreenTest() : AnnThread({"editMessage", "deleteMessage", "sendPictures", "sendSticker"}) {}
  void show(ui::Harness& h, std::vector<core::Person> people = {{"+15550101", "Ann Lee", {}, {}}},
            ThreadNeighbours* around = nullptr) {
    auto screen = std::make_shared<ThreadScreen>(sms, around ? *around : neighbours,
                                                 ThreadOpen{7, std::move(people), {}, false});
    screen->clock = &clock;
    screen->scheduled = scheduledStore;
    auto home = std::make_shared<ui::PageRoute>([screen](ui::BuildContext&) -> ui::Child { return screen; });
    ui::Child app =
        std::make_shared<core::AppScope>(state, std::make_shared<vendrel::VendrelToastProvider>(
                                                    ui::keyed("nav", std::make_shared<ui::Navigator>(home))));
    h.pump(bevel ? bevelled(app, dark) : settings::testing::themed(app, dark));
    settle(h);
  }
  // The app's sheet with the dial-up chrome's bevel and a retro palette.
  static ui::Child bevelled(ui::Child child, bool dark) {
    static auto sheet = [] {
      auto out = std::make_shared<vendrel::TokenSheet>(*settings::testing::settingsSheet());
      out->append(vendrel::TokenSheet::parse(":root { --app-chrome-style: bevel; --app-chrome: #c0c0c0; "
                                             "--app-bevel-hi: #ffffff; --app-bevel-lo: #808080; "
                                             "--app-bevel-dark: #000000; }")
                      .rules());
      return std::shared_ptr<const vendrel::TokenSheet>(out);
    }();
    static auto typography = std::make_shared<const vendrel::VendrelTypography>();
    return std::make_shared<vendrel::VendrelTheme>(
        std::nullopt, sheet, vendrel::Attrs{{"platform", "desktop"}, {"theme", dark ? "dark" : "light"}},
        typography, std::move(child));
  }
  bool dark = false, bevel = false;
  Scheduled* scheduledStore = nullptr;
  void settle(ui::Harness& h) {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }
  void typeAndEnter(ui::Harness& h, const std::string& words) {
    h.tap(h.byKey(ui::Key("composer-field")));
    h.typeText(words);
    h.key(ui::keys::enter);
    settle(h);
  }
  bool spoken(ui::Harness& h, const std::string& label) {
    h.root().semantics().update(*h.root().rootElement());
    return h.root().semantics().findByLabel(label) != nullptr;
  }
  // Presses Tab until the focused element lies inside `target`.
  bool tabTo(ui::Harness& h, ui::Rect target) {
    for (int i = 0; i < 30; ++i) {
      h.key(ui::keys::tab);
      h.pump();
      auto* focused = h.root().focus().primaryFocus();
      if (focused && focused->context()) {
        const ui::Rect r = focused->context()->globalRect();
        if (r.left >= target.left - 1 && r.top >= target.top - 1 && r.right() <= target.right() + 1 &&
            r.bottom() <= target.bottom() + 1)
          return true;
      }
    }
    return false;
  }
  // Where Ann's message that a screen reader ends with these words is.
  ui::Rect bubbleRect(ui::Harness& h, const std::string& words) {
    h.root().semantics().update(*h.root().rootElement());
    const ui::SemanticsNode* node = h.root().semantics().root().find([&](const ui::SemanticsNode& n) {
      const std::string& l = n.properties.label;
      return l.rfind("Ann Lee, ", 0) == 0 && l.size() >= words.size() &&
             l.compare(l.size() - words.size(), words.size(), words) == 0;
    });
    EXPECT_NE(node, nullptr) << words;
    return node ? node->rect : ui::Rect{};
  }
  void rightClick(ui::Harness& h, const std::string& words) {
    h.tap(bubbleRect(h, words).center(), ui::kSecondaryButton);
    settle(h);
  }
  void png(ui::Harness& h, const std::string& name) { h.writePng(::testing::TempDir() + name); }
  // Up in an empty composer picks the last own message to edit.
  void editLastOwn(ui::Harness& h) {
    h.tap(h.byKey(ui::Key("composer-field")));
    h.key(ui::keys::up);
    settle(h);
  }

  core::AppState state{sms};
  ThreadNeighbours neighbours;
};

TEST_F(ThreadScreenTest, ShowsLoadingThenTheMessagesEachSpokenWithSenderTimeAndText) {
  add(1, 3600, "Are we still on for tonight?");
  add(2, 3500, "Yes! Eight at the usual place.", true);
  add(3, 60, "Great, see you there");
  ui::Harness h({420, 720});
  calls->hold(true);
  show(h);
  EXPECT_TRUE(h.byText("Loading messages…").found());
  EXPECT_TRUE(h.byText("Ann Lee").found());
  calls->hold(false);
  calls->release();
  settle(h);
  EXPECT_FALSE(h.byText("Loading messages…").found());
  ASSERT_TRUE(h.byKey(ui::Key("row-sms:103")).found());
  EXPECT_LT(h.byKey(ui::Key("row-sms:101")).rect().top, h.byKey(ui::Key("row-sms:103")).rect().top)
      << "the newest stands at the bottom";
  EXPECT_TRUE(h.byText("+15550101").found()) << "a named person shows the address under the name";
  EXPECT_TRUE(h.byText("Text message").found());
  EXPECT_TRUE(spoken(h, "Ann Lee, 5:45 AM, Great, see you there"));
  EXPECT_TRUE(spoken(h, "You, Sent · 4:48 AM, Yes! Eight at the usual place."));
  png(h, "thread_screen.png");
}

TEST_F(ThreadScreenTest, ASendShowsSendingThenSentOrComesBackWhenItFails) {
  add(1, 600, "Dinner?");
  ui::Harness h({420, 720});
  show(h);
  calls->hold(true);
  typeAndEnter(h, "On my way");
  EXPECT_TRUE(spoken(h, "You, Sending…, On my way"));
  png(h, "thread_sending.png");
  calls->hold(false);
  calls->release();
  settle(h);
  EXPECT_FALSE(spoken(h, "You, Sending…, On my way"));
  EXPECT_TRUE(spoken(h, "You, Sent · 5:46 AM, On my way"));

  calls->fail("send", "no signal");
  typeAndEnter(h, "Running late");
  EXPECT_TRUE(h.byText("Couldn't send: no signal").found());
  EXPECT_FALSE(spoken(h, "You, Sending…, Running late"));
  EXPECT_EQ(ThreadScreen::live(7)->text().text(), "Running late") << "the words come back";
  png(h, "thread_failed.png");
}

TEST_F(ThreadScreenTest, TheMenuRepliesAndReactsAndTheKeyboardReachesIt) {
  add(1, 600, "Dinner at eight?");
  ui::Harness h({420, 720});
  show(h);
  // Tab through the page until a message has the focus, then Enter opens its menu.
  const ui::Rect bubble = bubbleRect(h, "Dinner at eight?");
  bool reached = false;
  for (int i = 0; i < 12 && !reached; ++i) {
    h.key(ui::keys::tab);
    h.pump();
    auto* focused = h.root().focus().primaryFocus();
    if (focused && focused->context()) {
      const ui::Rect r = focused->context()->globalRect();
      reached = r.left >= bubble.left - 1 && r.top >= bubble.top - 1 && r.right() <= bubble.right() + 1 &&
                r.bottom() <= bubble.bottom() + 1;
    }
  }
  ASSERT_TRUE(reached) << "a message takes the keyboard focus";
  h.key(ui::keys::enter);
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("message-popover")).found()) << "the menu opens beside the bubble";
  ASSERT_TRUE(h.byKey(ui::Key("menu-Reply")).found());
  EXPECT_TRUE(h.byKey(ui::Key("quick-👍")).found()) << "the quick reactions head the menu";
  EXPECT_LT(h.byKey(ui::Key("message-popover")).rect().top, bubble.top)
      << "no room below the newest message: above it";
  h.root().semantics().update(*h.root().rootElement());
  EXPECT_FALSE(h.root().semantics().root().find([](const ui::SemanticsNode& n) {
    return n.properties.label.find("Dinner at eight?") != std::string::npos;
  })) << "a screen reader stays in the menu while it is open";
  EXPECT_TRUE(h.root().semantics().findByLabel("Reply")) << "the menu itself is read";
  png(h, "thread_menu.png");
  // The popover's buttons take the keyboard too: Tab to the thumbs up and press it.
  EXPECT_TRUE(tabTo(h, h.byKey(ui::Key("quick-👍")).rect())) << "the quick reactions are reachable by Tab";
  h.key(ui::keys::enter);
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("message-popover")).found());
  EXPECT_EQ(calls->messages()[7].back()["body"], "Liked “Dinner at eight?”");
  h.key(ui::keys::enter);  // the bubble has the focus again: its menu
  settle(h);
  if (!h.byKey(ui::Key("message-popover")).found()) {
    ASSERT_TRUE(tabTo(h, bubbleRect(h, "Dinner at eight?")));
    h.key(ui::keys::enter);
    settle(h);
  }
  ASSERT_TRUE(h.byKey(ui::Key("message-popover")).found());
  h.tap(h.byKey(ui::Key("menu-Effects")));
  settle(h);
  EXPECT_TRUE(h.byKey(ui::Key("effect-confetti")).found());
  h.key(ui::keys::escape);
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("message-popover")).found()) << "Escape closes it";
  rightClick(h, "Dinner at eight?");
  settle(h);
  h.tap(h.byKey(ui::Key("menu-Reply")));
  settle(h);
  EXPECT_TRUE(h.byText("Replying to Ann Lee").found());
  typeAndEnter(h, "Yes");
  EXPECT_FALSE(h.byKey(ui::Key("thread-replying")).found());
  EXPECT_EQ(calls->messages()[7].back()["body"], "> Dinner at eight?\nYes");

  rightClick(h, "Dinner at eight?");
  settle(h);
  h.tap(h.byKey(ui::Key("quick-❤️")));
  settle(h);
  {
    ThreadModel& model = *ThreadScreen::live(7);
    auto line = std::find_if(model.lines().begin(), model.lines().end(),
                             [](const core::Message& m) { return m.body == "Dinner at eight?"; });
    ASSERT_NE(line, model.lines().end());
    EXPECT_EQ(model.ownReactions(*line), (std::set<std::string>{"👍", "❤️"}))
        << "the reaction folds into the message";
  }
  png(h, "thread_reacted.png");

  rightClick(h, "Dinner at eight?");
  settle(h);
  h.tap(h.byKey(ui::Key("menu-Delete message")));
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("row-sms:101")).found()) << "a deleted message leaves the list";
  EXPECT_EQ(calls->count("deleteMessage"), 1u);
}

TEST_F(ThreadScreenTest, TheDesktopComposerOffersEmojiAndAttachesUpToFivePictures) {
  ui::Harness h({420, 720});
  calls->answer("pickImages", Json::array({"/home/me/a.jpg", "/home/me/b.png", "/home/me/c.pdf",
                                           "/home/me/d.jpg", "/home/me/e.jpg", "/home/me/f.jpg"}));
  show(h);
  ASSERT_TRUE(h.byKey(ui::Key("composer-emoji")).found());
  h.tap(h.byKey(ui::Key("composer-emoji")));
  settle(h);
  EXPECT_TRUE(h.byKey(ui::Key("emoji-sheet")).found());
  h.key(ui::keys::escape);
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("emoji-sheet")).found());
  auto* focused = h.root().focus().primaryFocus();
  EXPECT_TRUE(focused && focused->debugLabel == "composer") << "the field takes the focus back";
  h.tap(h.byKey(ui::Key("composer-plus")));
  settle(h);
  EXPECT_EQ(ThreadScreen::live(7)->picked().size(), 5u) << "the sixth is dropped";
  EXPECT_TRUE(h.byText("Picture message").found());
  EXPECT_TRUE(h.byText("c.pdf").found());
  png(h, "thread_picked.png");
  h.tap(h.byKey(ui::Key("composer-send")));
  settle(h);
  EXPECT_TRUE(ThreadScreen::live(7)->picked().empty());
  ASSERT_EQ(calls->count("send"), 1u);
}

TEST_F(ThreadScreenTest, FormattingItemsJoinTheFieldMenuOverASelectionInAUsernameChat) {
  for (const bool named : {false, true}) {
    ui::Harness h({420, 720});
    calls->threads()[7].erase("draft");  // the last screen kept its words as the draft
    core::Person ann{named ? "@ann" : "+15550101", "Ann Lee", {}, {}};
    show(h, {ann});
    h.tap(h.byKey(ui::Key("composer-field")));
    h.typeText("hello");
    h.key('a', ui::kControl);
    settle(h);
    h.tap(h.byKey(ui::Key("composer-field")).center(), ui::kSecondaryButton);
    settle(h);
    ASSERT_TRUE(h.byKey(ui::Key("composer-menu")).found()) << named;
    EXPECT_EQ(h.byKey(ui::Key("composer-menu-Bold")).found(), named);
    if (!named) continue;
    png(h, "thread_composer_menu.png");
    h.tap(h.byKey(ui::Key("composer-menu-Bold")));
    settle(h);
    EXPECT_EQ(ThreadScreen::live(7)->text().text(), "**hello**");
    EXPECT_FALSE(h.byKey(ui::Key("composer-menu")).found());
  }
}

TEST_F(ThreadScreenTest, LeavingTheAppClosesTheThreadAndComingBackReadsItAgain) {
  add(1, 60, "Hello?", false, Json{{"read", false}});
  ui::Harness h({420, 720});
  show(h);
  EXPECT_EQ(calls->count("markRead"), 1u);
  const auto mms = calls->count("mmsStatus");
  h.root().setLifecycle(ui::AppLifecycle::hidden);
  settle(h);
  ASSERT_FALSE(calls->log().empty());
  auto last = std::find_if(calls->log().rbegin(), calls->log().rend(),
                           [](const core::MemoryCalls::Call& c) { return c.method == "setOpenThread"; });
  ASSERT_NE(last, calls->log().rend());
  EXPECT_EQ(last->arguments.value("thread", 0), -1);
  calls->messages()[7].back()["read"] = false;
  h.root().setLifecycle(ui::AppLifecycle::resumed);
  settle(h);
  EXPECT_EQ(calls->count("markRead"), 2u);
  EXPECT_EQ(calls->count("mmsStatus"), mms + 1);
}

// The header's face is everyone of the thread at 2.1rem: one person's face, a group's two overlapping faces
// (the group's tile under the dial-up chrome), never a presence dot and never a second spoken label.
TEST_F(ThreadScreenTest, TheHeaderFaceShowsEveryoneOfTheThread) {
  calls->threads()[7]["people"] = Json::array(
      {{{"name", "Ann Lee"}, {"address", "+15550101"}}, {{"name", "Bo Park"}, {"address", "+15550102"}}});
  add(1, 900, "Who's bringing the cake?", false, Json{{"address", "+15550101"}});
  struct Case {
    const char* name;
    bool group, dark, bevel;
    double width;
  };
  const Case cases[] = {
      {"one_light_narrow", false, false, false, 420}, {"group_light_narrow", true, false, false, 420},
      {"group_dark_narrow", true, true, false, 420},  {"group_light_wide", true, false, false, 1000},
      {"one_dark_wide", false, true, false, 1000},    {"group_dialup_wide", true, false, true, 1000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ui::Harness h({k.width, 400});
    dark = k.dark;
    bevel = k.bevel;
    std::vector<core::Person> people{{"+15550101", "Ann Lee", {}, {}}};
    if (k.group) people.push_back({"+15550102", "Bo Park", {}, {}});
    show(h, people);
    auto face = h.byKey(ui::Key("thread-header-face"));
    ASSERT_TRUE(face.found());
    const auto& avatar = dynamic_cast<const Avatar&>(face.first().component());
    EXPECT_EQ(avatar.people.size(), k.group ? 2u : 1u);
    EXPECT_FALSE(avatar.showPresence);
    EXPECT_NEAR(face.rect().width, 33.6, 0.01);
    EXPECT_NEAR(face.rect().height, 33.6, 0.01);
    // Left of the title, inside the header.
    const ui::Rect header = h.byKey(ui::Key("thread-header")).rect();
    EXPECT_GE(face.rect().left, header.left - 0.5);
    EXPECT_LT(face.rect().right(), h.byText(k.group ? "Ann, Bo" : "Ann Lee").rect().left);
    EXPECT_FALSE(spoken(h, "Ann Lee, Bo Park")) << "the header already says who";
    png(h, std::string("thread_header_") + k.name + ".png");
  }
}

TEST_F(ThreadScreenTest, AGroupNamesItsSendersAndMarksTheFirstUnread) {
  calls->threads()[7]["people"] = Json::array(
      {{{"name", "Ann Lee"}, {"address", "+15550101"}}, {{"name", "Bo Park"}, {"address", "+15550102"}}});
  add(1, 900, "Who's bringing the cake?", false, Json{{"address", "+15550101"}});
  add(2, 800, "I can", true);
  add(3, 120, "Great!", false, Json{{"address", "+15550102"}, {"read", false}});
  add(4, 60, "And candles?", false, Json{{"address", "+15550102"}, {"read", false}});
  ui::Harness h({420, 720});
  show(h, {{"+15550101", "Ann Lee", {}, {}}, {"+15550102", "Bo Park", {}, {}}});
  EXPECT_TRUE(h.byText("2 people").found());
  EXPECT_TRUE(h.byText("Ann, Bo").found());
  EXPECT_TRUE(h.byKey(ui::Key("new-messages")).found()) << "above Bo's first unread message";
  EXPECT_TRUE(h.byText("Picture message").found()) << "a phone group sends picture messages";
  EXPECT_TRUE(spoken(h, "Bo Park, Great!")) << "inside a run only the last shows its time";
  png(h, "thread_group.png");
}

TEST_F(ThreadScreenTest, AVoiceMessageIsRecordedThenSentOrThrownAway) {
  auto phone = std::make_shared<core::MemoryCalls>(core::CallsKind::phoneChannel);
  phone->threads() = calls->threads();
  calls = phone;
  sms.install(calls);
  calls->answer("voiceStart", Json{{"ok", true}, {"seconds", 90}});
  calls->answer("voiceSend", Json{{"thread", 7}});
  ui::Harness h({420, 720});
  show(h);
  h.tap(h.byKey(ui::Key("composer-mic")));
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("voice-recorder")).found());
  EXPECT_TRUE(h.byText("Recording, up to 1:30").found());
  EXPECT_FALSE(h.byKey(ui::Key("composer-field")).found());
  png(h, "thread_recording.png");
  h.tap(h.byKey(ui::Key("voice-send")));
  settle(h);
  EXPECT_EQ(calls->count("voiceSend"), 1u);
  EXPECT_TRUE(h.byKey(ui::Key("composer-field")).found());

  h.tap(h.byKey(ui::Key("composer-mic")));
  settle(h);
  sms.voiceStopped().add(core::Signal{});
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("voice-recorder")).found());
  EXPECT_TRUE(h.byText("The recording was thrown away when you left Corvel.").found());
}

TEST_F(ThreadScreenTest, ReportingAMessageOfAUsernameChatOpensTheReportSheet) {
  add(1, 60, "buy my coins", false, Json{{"address", "@ann"}});
  ui::Harness h({420, 720});
  core::Person ann{"@ann", "Ann Lee", {}, {}};
  show(h, {ann}, &threadNeighbours());
  rightClick(h, "buy my coins");
  ASSERT_TRUE(h.byKey(ui::Key("menu-Report")).found());
  h.tap(h.byKey(ui::Key("menu-Report")));
  settle(h);
  EXPECT_TRUE(h.byKey(ui::Key("report-drawer")).found());
  EXPECT_TRUE(h.byText("Report message").found());
  png(h, "thread_report.png");
}

TEST_F(ThreadScreenTest, UpArrowEditsTheLastOwnMessageAndSavingAsksAboutACorrection) {
  add(1, 600, "See you at 8", true);
  ui::Harness h({420, 720});
  show(h);
  editLastOwn(h);
  EXPECT_TRUE(h.byText("Editing message").found());
  EXPECT_EQ(ThreadScreen::live(7)->text().text(), "See you at 8");
  ThreadScreen::live(7)->text().setText("See you at 9");
  settle(h);
  h.key(ui::keys::enter);
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("choice-Change on this phone only")).found());
  png(h, "thread_edit.png");
  h.tap(h.byKey(ui::Key("choice-Change on this phone only")));
  settle(h);
  EXPECT_TRUE(spoken(h, "You, Sent · 5:36 AM, See you at 9"));
  EXPECT_FALSE(h.byText("Editing message").found());
  EXPECT_EQ(calls->count("send"), 0u) << "no correction went";
}

TEST_F(ThreadScreenTest, ReactionChipsShowWhoGaveWhatAndToggleTheUsersOwn) {
  add(1, 600, "Dinner at eight?");
  add(2, 500, "Loved “Dinner at eight?”");
  add(3, 400, "Liked “Dinner at eight?”", true);
  ui::Harness h({420, 720});
  show(h);
  ASSERT_TRUE(h.byKey(ui::Key("reaction-chip-👍")).found());
  EXPECT_TRUE(spoken(h, "👍 1, yours"));
  EXPECT_TRUE(spoken(h, "❤️ 1"));
  h.hover(h.byKey(ui::Key("reaction-chip-❤️")).center());
  h.advance(ui::ms(600));
  EXPECT_TRUE(h.byKey(ui::Key("reaction-who-card")).found()) << "resting on a chip says who gave it";
  EXPECT_TRUE(h.byText("❤️\u2002Ann Lee").found());
  h.hover({5, 5});
  settle(h);

  const auto sent = calls->messages()[7].size();
  h.tap(h.byKey(ui::Key("reaction-chip-❤️")));
  settle(h);
  ASSERT_EQ(calls->messages()[7].size(), sent + 1) << "a tap on someone else's chip gives the same";
  EXPECT_EQ(calls->messages()[7].back()["body"], "Loved “Dinner at eight?”");
  ThreadModel& model = *ThreadScreen::live(7);
  auto line = std::find_if(model.lines().begin(), model.lines().end(),
                           [](const core::Message& m) { return m.body == "Dinner at eight?"; });
  ASSERT_NE(line, model.lines().end());
  EXPECT_EQ(model.ownReactions(*line), (std::set<std::string>{"👍", "❤️"}));
  EXPECT_TRUE(spoken(h, "❤️ 2, yours"));
  png(h, "thread_chips.png");

  h.tap(h.byKey(ui::Key("reaction-chip-👍")));
  settle(h);
  line = std::find_if(model.lines().begin(), model.lines().end(),
                      [](const core::Message& m) { return m.body == "Dinner at eight?"; });
  ASSERT_NE(line, model.lines().end());
  EXPECT_EQ(model.ownReactions(*line), (std::set<std::string>{"❤️"}))
      << "a tap on the user's own takes it back";
  EXPECT_FALSE(h.byKey(ui::Key("reaction-chip-👍")).found());
}

TEST_F(ThreadScreenTest, TheMenuSheetIsHeadedByTheQuickReactions) {
  add(1, 600, "Dinner at eight?");
  add(2, 500, "Liked “Dinner at eight?”", true);
  ui::Harness h({420, 720});
  show(h);
  h.hover(bubbleRect(h, "Dinner at eight?").center());
  h.advance(ui::ms(600));
  ASSERT_TRUE(h.byKey(ui::Key("hover-more")).found());
  h.tap(h.byKey(ui::Key("hover-more")));
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("reaction-pick-row")).found()) << "the sheet of a message starts with them";
  EXPECT_TRUE(spoken(h, "Remove 👍")) << "the user's own is marked";
  EXPECT_TRUE(spoken(h, "React 🔥"));
  png(h, "thread_menu_sheet.png");
  h.tap(h.byKey(ui::Key("react-❤️")));
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("reaction-pick-row")).found()) << "a pick closes the sheet";
  ThreadModel& model = *ThreadScreen::live(7);
  auto line = std::find_if(model.lines().begin(), model.lines().end(),
                           [](const core::Message& m) { return m.body == "Dinner at eight?"; });
  ASSERT_NE(line, model.lines().end());
  EXPECT_EQ(model.ownReactions(*line), (std::set<std::string>{"👍", "❤️"}));
}

TEST_F(ThreadScreenTest, TheStickerButtonOpensThePickerWhichSaysItHasNoPacks) {
  add(1, 600, "Dinner at eight?");
  ui::Harness h({420, 720});
  show(h);
  ASSERT_TRUE(h.byKey(ui::Key("composer-stickers")).found());
  h.tap(h.byKey(ui::Key("composer-stickers")));
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("sticker-sheet")).found());
  EXPECT_TRUE(h.byKey(ui::Key("sticker-empty")).found()) << "no sticker packs yet: the sheet says so";
  png(h, "thread_stickers.png");
  h.key(ui::keys::escape);
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("sticker-sheet")).found());
  EXPECT_EQ(calls->count("sendSticker"), 0u) << "closing without a choice sends nothing";
}

TEST(StickerName, IsThePackFolderAndTheFileWithoutItsEnding) {
  EXPECT_EQ(stickerName("assets/stickers/cats/wave.webp"), "cats-wave");
  EXPECT_EQ(stickerName("assets/stickers/cats/wave.png"), "cats-wave");
  EXPECT_EQ(stickerName("cats/wave.gif"), "cats-wave.gif");
  EXPECT_EQ(stickerName("wave.webp"), "-wave");
}

TEST_F(ThreadScreenTest, TheTickRailStandsBesideALongList) {
  for (int i = 0; i < 40; ++i)
    add(i, 4000 - i * 60, "Message number " + std::to_string(i), i % 3 == 0);
  ui::Harness h({420, 720});
  show(h);
  testing::drain(h);
  settle(h);
  auto rail = h.byKey(ui::Key("chat-rail"));
  ASSERT_TRUE(rail.found()) << "a long conversation gets its map";
  EXPECT_TRUE(spoken(h, "Map of this chat"));
  EXPECT_NEAR(rail.rect().right(), 420, 1) << "at the list's end edge";
  EXPECT_LE(rail.rect().width, 38) << "inside the room the rows leave free";
  png(h, "thread_rail.png");
}

TEST_F(ThreadScreenTest, PickedPicturesShowAsThumbnails) {
  const std::string photo = ::testing::TempDir() + "picked_photo.png";
  {
    const base::Bytes png = testing::pngOf(400, 300);
    std::FILE* f = std::fopen(photo.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
  calls->answer("pickImages", Json::array({photo, "/home/me/notes.pdf"}));
  ui::Harness h({420, 720});
  show(h);
  h.tap(h.byKey(ui::Key("composer-plus")));
  settle(h);
  testing::drain(h, 40);
  ASSERT_EQ(ThreadScreen::live(7)->picked().size(), 2u);
  EXPECT_FALSE(h.byText("picked_photo.png").found()) << "a picture shows itself";
  EXPECT_TRUE(h.byText("notes.pdf").found()) << "what isn't a picture keeps its name";
  png(h, "thread_picked_thumbs.png");
  std::remove(photo.c_str());
}

TEST_F(ThreadScreenTest, AFriendTypingShowsTheLineWithItsDotsAboveTheComposer) {
  struct Friendly : ThreadNeighbours {
    bool isFriend(const std::string& address) const override { return address == "+15550101"; }
  } friendly;
  add(1, 600, "Dinner at eight?");
  ui::Harness h({420, 720});
  show(h, {{"+15550101", "Ann Lee", {}, {}}}, &friendly);
  EXPECT_FALSE(h.byKey(ui::Key("typing-words")).found());
  const double fieldTop = h.byKey(ui::Key("composer-field")).rect().top;

  Typing::instance().heard(Typing::friendChat("+15550101"), "+15550101", true);
  h.pump();
  h.advance(ui::ms(300));
  ASSERT_TRUE(h.byKey(ui::Key("typing-words")).found());
  EXPECT_TRUE(h.byText("Ann Lee is typing\u2026").found());
  EXPECT_TRUE(h.byType<TypingDots>().found()) << "the dots beside the words";
  EXPECT_TRUE(spoken(h, "Ann Lee is typing\u2026")) << "announced as a live region";
  EXPECT_LT(h.byKey(ui::Key("typing-line")).rect().top, h.byKey(ui::Key("composer-field")).rect().top);
  png(h, "thread_typing.png");

  Typing::instance().heard(Typing::friendChat("+15550101"), "+15550101", false);
  h.pump();
  h.advance(ui::ms(400));
  EXPECT_FALSE(h.byKey(ui::Key("typing-words")).found()) << "gone once the friend stops";
  EXPECT_NEAR(h.byKey(ui::Key("composer-field")).rect().top, fieldTop, 0.5) << "and its height with it";
}

TEST_F(ThreadScreenTest, NoTypingLineWhereNoTypingIsHeard) {
  add(1, 600, "Dinner at eight?");
  ui::Harness h({420, 720});
  show(h);  // a phone thread with someone who is no friend
  EXPECT_EQ(ThreadScreen::live(7)->typingChat(), std::nullopt);
  Typing::instance().heard(Typing::friendChat("+15550101"), "+15550101", true);
  h.pump();
  h.advance(ui::ms(300));
  EXPECT_FALSE(h.byKey(ui::Key("typing-words")).found());
  Typing::instance().heard(Typing::friendChat("+15550101"), "+15550101", false);
}

// The friend-group service as the settings page sees it: one group bound to thread 7, the user its admin.
struct OneGroup : ChatGroups, core::Notifier {
  std::optional<Group> ofThread(std::int64_t thread) const override {
    if (thread != 7) return std::nullopt;
    Group g;
    g.id = "g1";
    g.name = "Hike";
    g.thread = 7;
    GroupMember me;
    me.id = "me";
    me.shown = me.address = "@me";
    me.admin = me.me = true;
    g.members = {me};
    return g;
  }
  base::Task<void> rename(std::string, std::string) override { co_return; }
  base::Task<void> add(std::string, std::string) override { co_return; }
  base::Task<void> remove(std::string, std::string) override { co_return; }
  base::Task<void> setAdmin(std::string, std::string, bool) override { co_return; }
  base::Task<void> leave(std::string) override { co_return; }
  std::vector<FriendChoice> friends() const override { return {}; }
  core::Notifier::Listening listen(std::function<void()> changed) override {
    return Notifier::listen(std::move(changed));
  }
};

TEST_F(ThreadScreenTest, SettingsOpenedFromTheThreadGetTheInstalledServices) {
  struct Restore {
    ~Restore() { ChatSettingsHooks::install({}); }
  } restore;
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present);
    std::vector<std::int64_t> backgrounds, exports;
    std::vector<std::string> titles;
    ChatSettingsHooks hooks;
    if (present) {
      hooks.groups = std::make_shared<OneGroup>();
      hooks.pickBackground = [&](std::int64_t thread) { backgrounds.push_back(thread); };
      hooks.exportTexts = [&](std::int64_t thread, const std::string& title,
                              const std::vector<core::Person>&) {
        exports.push_back(thread);
        titles.push_back(title);
      };
    }
    ChatSettingsHooks::install(hooks);
    ui::Harness h({520, 2400});
    show(h);
    h.tap(h.byKey(ui::Key("thread-settings")));
    settle(h);
    ASSERT_TRUE(h.byText("Conversation settings").found());
    // The group's name and members sections come with the groups service, export with its service.
    EXPECT_EQ(h.byKey(ui::Key("app-group-name")).found(), present);
    EXPECT_EQ(h.byKey(ui::Key("chat-export")).found(), present);
    ASSERT_TRUE(h.byKey(ui::Key("chat-background")).found());
    h.tap(h.byKey(ui::Key("chat-background")));
    settle(h);
    if (present) {
      EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/thread_chat_settings_with_services.png"));
      h.tap(h.byKey(ui::Key("chat-export")));
      settle(h);
      EXPECT_EQ(backgrounds, std::vector<std::int64_t>{7});
      EXPECT_EQ(exports, std::vector<std::int64_t>{7});
      EXPECT_EQ(titles, std::vector<std::string>{"Ann Lee"});
    } else {
      EXPECT_TRUE(backgrounds.empty());  // without the picker the row only names the background
    }
    // Swapping the installed services leaves the open page with the ones it was given.
    ChatSettingsHooks::install({});
    h.pump();
    EXPECT_EQ(h.byKey(ui::Key("chat-export")).found(), present);
  }
}

class SendLaterTest : public ThreadScreenTest {
 protected:
  void SetUp() override {
    ThreadScreenTest::SetUp();
    store.start(choices);
    scheduledStore = &store;
  }
  void TearDown() override {
    for (const auto& m : std::vector<ScheduledMessage>(store.messages()))
      store.cancel(m.id);
  }
  // Right click on Send, or a long press with `touch`.
  void holdSend(ui::Harness& h, bool touch = false) {
    auto hold = h.byKey(ui::Key("composer-send-hold"));
    ASSERT_TRUE(hold.found());
    if (touch) {
      h.longPress(hold.center());
    } else {
      h.tap(hold.center(), ui::kSecondaryButton);
    }
    settle(h);
  }
  MapChoices choices;
  // Nothing is due in these tests; a send would say it went.
  Scheduled store{clock, [](const ScheduledMessage&) -> base::Task<bool> { co_return true; }};
};

// kNow is Saturday, Dec 6 2025, 5:46 AM (UTC): the menu offers the hour, the evening, tomorrow and Monday.
TEST_F(SendLaterTest, RightClickOnSendSchedulesTheWordsAndEmptiesTheComposer) {
  add(1, 600, "Dinner at eight?");
  for (bool dark : {false, true}) {
    for (double width : {420.0, 1000.0}) {
      this->dark = dark;
      ui::Harness h({width, 720});
      show(h);
      ThreadScreen::live(7)->text().setText("  Happy birthday!  ");
      settle(h);
      holdSend(h);
      EXPECT_TRUE(h.byText("Send later").found());
      for (const char* label : {"In 1 hour", "This evening", "Tomorrow morning", "Monday morning"})
        EXPECT_TRUE(h.byKey(ui::Key(std::string("choice-") + label)).found()) << label;
      EXPECT_TRUE(h.byText("Tomorrow, 9:00 AM").found()) << "each time says when";
      EXPECT_TRUE(h.byText("Monday, 9:00 AM").found());
      EXPECT_TRUE(h.byKey(ui::Key("choice-Pick a time…")).found());
      png(h, std::string("thread_send_later_") + (dark ? "dark_" : "light_") +
                 (width > 800 ? "wide" : "narrow") + ".png");
      if (dark || width > 800) continue;
      const auto drafts = calls->count("setDraft");
      h.tap(h.byKey(ui::Key("choice-Tomorrow morning")));
      settle(h);
      ASSERT_EQ(store.messages().size(), 1u);
      const ScheduledMessage& m = store.messages().front();
      EXPECT_EQ(m.text, "Happy birthday!") << "stored trimmed";
      EXPECT_EQ(m.kind, "text");
      EXPECT_EQ(m.target, "+15550101");
      EXPECT_EQ(m.where, "Ann Lee");
      EXPECT_EQ(m.at, kNow + (24 * 3600 + 9 * 3600 - (5 * 3600 + 46 * 60 + 40)) * 1000LL);
      EXPECT_NE(choices.values["scheduled_messages"].find("Happy birthday!"), std::string::npos);
      EXPECT_EQ(ThreadScreen::live(7)->text().text(), "");
      EXPECT_GT(calls->count("setDraft"), drafts) << "the stored draft is emptied too";
      EXPECT_TRUE(h.byText("Scheduled for Tomorrow, 9:00 AM").found());
      EXPECT_EQ(calls->count("send"), 0u) << "nothing went now";
    }
  }
}

// "Pick a time…" opens the time page over the thread; its Schedule stores the words for that time.
TEST_F(SendLaterTest, APickedTimeIsKept) {
  ui::Harness h({420, 720});
  show(h);
  ThreadScreen::live(7)->text().setText("Remember the tickets");
  settle(h);
  holdSend(h);
  h.tap(h.byKey(ui::Key("choice-Pick a time…")));
  settle(h);
  ASSERT_TRUE(h.byText("Pick a time").found());
  h.tap(h.byKey(ui::Key("schedule-day-2")));  // Monday, at the page's 6:00 AM
  h.tap(h.byKey(ui::Key("schedule-hour-more")));
  settle(h);
  EXPECT_TRUE(h.byText("Sends Monday, 7:00 AM").found());
  h.tap(h.byKey(ui::Key("schedule-confirm")));
  settle(h);
  EXPECT_FALSE(h.byText("Pick a time").found());
  ASSERT_EQ(store.messages().size(), 1u);
  EXPECT_EQ(store.messages().front().text, "Remember the tickets");
  EXPECT_EQ(store.messages().front().at,
            kNow - (5 * 3600 + 46 * 60 + 40) * 1000LL + (2 * 24 + 7) * 3'600'000LL);
  EXPECT_EQ(ThreadScreen::live(7)->text().text(), "");
  EXPECT_TRUE(h.byText("Scheduled for Monday, 7:00 AM").found());
}

TEST_F(SendLaterTest, AGroupOfTwoStoresBothAddresses) {
  calls->threads()[7]["people"] = Json::array(
      {{{"name", "Ann Lee"}, {"address", "+15550101"}}, {{"name", "Bo Park"}, {"address", "+15550102"}}});
  ui::Harness h({420, 720});
  show(h, {{"+15550101", "Ann Lee", {}, {}}, {"+15550102", "Bo Park", {}, {}}});
  ThreadScreen::live(7)->text().setText("Cake at six");
  settle(h);
  holdSend(h, true);
  h.tap(h.byKey(ui::Key("choice-In 1 hour")));
  settle(h);
  ASSERT_EQ(store.messages().size(), 1u);
  EXPECT_EQ(store.messages().front().kind, "text");
  EXPECT_EQ(store.messages().front().target, "+15550101,+15550102");
  EXPECT_EQ(store.messages().front().where, "Ann Lee, Bo Park");
  EXPECT_EQ(store.messages().front().at, kNow - 40'000 + 3'600'000) << "the minute, an hour on";
}

TEST_F(SendLaterTest, RefusalsSayWhyAndStoreNothing) {
  ui::Harness h({420, 720});
  show(h);
  EXPECT_FALSE(h.byKey(ui::Key("composer-send-hold")).found()) << "nothing written: no Send to hold";

  // Words and a picture: the picture can't wait, even though the words could.
  const std::string photo = ::testing::TempDir() + "later_photo.png";
  if (FILE* f = std::fopen(photo.c_str(), "wb")) {
    const base::Bytes png = testing::pngOf(40, 30);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
  ThreadScreen::live(7)->addPicked({photo});
  settle(h);
  holdSend(h);
  EXPECT_TRUE(
      h.byText("Pictures can't be scheduled yet. Send them now, or schedule the words alone.").found());
  EXPECT_FALSE(h.byText("Send later").found());
  ThreadScreen::live(7)->removePicked(photo);
  h.advance(ui::ms(5000));
  settle(h);

  // Only blanks: Send has nothing to do, so it cannot be held either.
  ThreadScreen::live(7)->text().setText("   ");
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("composer-send-hold")).found());
  EXPECT_TRUE(store.messages().empty());
}

TEST_F(SendLaterTest, AStoreThatIsNotRunningSchedulesNothing) {
  Scheduled idle{clock, [](const ScheduledMessage&) -> base::Task<bool> { co_return true; }};
  scheduledStore = &idle;
  ui::Harness h({420, 720});
  show(h);
  ThreadScreen::live(7)->text().setText("Later, please");
  settle(h);
  holdSend(h);
  EXPECT_TRUE(h.byText("Messages here can't be scheduled.").found());
  EXPECT_FALSE(h.byText("Send later").found());
  EXPECT_TRUE(idle.messages().empty());
  EXPECT_EQ(ThreadScreen::live(7)->text().text(), "Later, please") << "the words stay";
}

TEST_F(SendLaterTest, EditingOffersNoSendLater) {
  add(1, 600, "See you at 8", true);
  ui::Harness h({420, 720});
  show(h);
  editLastOwn(h);
  ASSERT_TRUE(h.byText("Editing message").found());
  EXPECT_FALSE(h.byKey(ui::Key("composer-send-hold")).found());
}

// The messages waiting for this thread stand over the composer, earliest first; another thread's do not,
// and editing puts them away.
TEST_F(SendLaterTest, TheStripOverTheComposerShowsWhatWaitsHere) {
  add(1, 600, "Dinner at eight?");
  add(2, 300, "See you at 8", true);
  const auto later = store.add({"text", "+15550101", "Ann Lee"}, "Bring the cake", kNow + 50 * 3'600'000LL);
  const auto sooner = store.add({"text", "+15550101", "Ann Lee"}, "Happy birthday!", kNow + 20 * 3'600'000LL);
  const auto other = store.add({"text", "+15550102", "Bo Park"}, "Not for Ann", kNow + 3'600'000LL);
  for (bool dark : {false, true}) {
    for (double width : {420.0, 1000.0}) {
      this->dark = dark;
      ui::Harness h({width, 720});
      show(h);
      auto first = h.byKey(ui::Key("scheduled-" + sooner.id));
      auto second = h.byKey(ui::Key("scheduled-" + later.id));
      ASSERT_TRUE(first.found());
      ASSERT_TRUE(second.found());
      EXPECT_FALSE(h.byKey(ui::Key("scheduled-" + other.id)).found());
      EXPECT_LT(first.rect().top, second.rect().top);
      EXPECT_LE(second.rect().bottom(), h.byKey(ui::Key("composer-field")).rect().top) << "over the composer";
      EXPECT_TRUE(h.byText("Tomorrow, 1:46 AM").found());
      EXPECT_TRUE(spoken(h, "Scheduled for Monday, 7:46 AM: Bring the cake"));
      png(h, std::string("thread_scheduled_") + (dark ? "dark_" : "light_") +
                 (width > 800 ? "wide" : "narrow") + ".png");
      if (!dark || width < 800) continue;  // the last look: what follows changes the store
      editLastOwn(h);
      ASSERT_TRUE(h.byText("Editing message").found());
      EXPECT_FALSE(h.byKey(ui::Key("scheduled-strip")).found()) << "not while editing";
      h.tap(h.byKey(ui::Key("thread-editing-stop")));
      settle(h);
      EXPECT_TRUE(h.byKey(ui::Key("scheduled-strip")).found());
      // Cancelling from the strip takes the row away at once.
      h.tap(h.byKey(ui::Key("scheduled-" + sooner.id)));
      settle(h);
      EXPECT_TRUE(h.byText("Scheduled for Tomorrow, 1:46 AM").found());
      h.tap(h.byKey(ui::Key("choice-Cancel")));
      settle(h);
      h.advance(ui::ms(400));
      settle(h);
      EXPECT_FALSE(h.byKey(ui::Key("scheduled-" + sooner.id)).found());
      EXPECT_TRUE(h.byKey(ui::Key("scheduled-" + later.id)).found());
      EXPECT_EQ(store.messages().size(), 2u);
    }
  }
}

}  // namespace
}  // namespace doviridaz
