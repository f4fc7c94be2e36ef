#include "app/doviridaz/ui/conversations/conversation_list_model.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "base/failure.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

using core::Json;
using std::chrono::milliseconds;

struct FakeNeighbours : ListNeighbours {
  std::vector<InboxChat> chats;
  std::vector<VoiceChannel> channels;
  std::optional<std::int64_t> shown;
  std::vector<std::pair<int, int>> counts;
  std::vector<InboxChat> inboxChats(bool) override { return chats; }
  std::vector<VoiceChannel> spaces(bool) override { return channels; }
  Moment spaceDate(const VoiceChannel&) override { return Moment{milliseconds(500)}; }
  std::optional<std::int64_t> shownThread() override { return shown; }
  void archivedCounts(int count, int unread) override { counts.emplace_back(count, unread); }
};

class ListModelTest : public ::testing::Test {
 protected:
  void SetUp() override { sms.install(calls); }
  void thread(std::int64_t id, std::int64_t date, Json extra = Json::object()) {
    Json row = {{"id", id}, {"date", date}};
    row.update(extra);
    calls->threads()[id] = row;
  }
  void load() {
    base::runUntilDone(model->load());
    base::drain();
  }
  std::vector<std::int64_t> ids(const std::vector<ConversationRef>& rows) {
    std::vector<std::int64_t> out;
    for (const auto& c : rows)
      out.push_back(c->id);
    return out;
  }
  std::vector<std::string> rowKeys() {
    std::vector<std::string> out;
    for (const auto& r : model->arrange())
      out.push_back(rowKey(r));
    return out;
  }
  Conversation row(std::int64_t id) {
    for (const auto& c : *model->feed().rows())
      if (c.id == id) return c;
    throw std::runtime_error("no row");
  }
  template <typename T>
  void run(base::Task<T> task) {
    base::runUntilDone(task);
    base::drain();
  }

  base::FakeClock clock;
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls =
      std::make_shared<core::MemoryCalls>(core::CallsKind::link, std::set<std::string>{"deleteThreads"});
  FakeNeighbours neighbours;
  std::unique_ptr<ConversationListModel> model =
      std::make_unique<ConversationListModel>(sms, false, neighbours, clock);
  std::vector<ListToast> toasts;
  int rebuilds = 0;

  void listen() {
    model->onToast = [this](ListToast t) { toasts.push_back(std::move(t)); };
    model->onChange = [this] { ++rebuilds; };
  }
};

TEST_F(ListModelTest, SearchMatchesFoldedTextOrThreeDigitsOfAnAddressButNotTheName) {
  thread(1, 100,
         {{"snippet", "Dinner at ‘Luigi’s’?"},
          {"people", Json::array({{{"address", "+1 555 0101"}, {"name", "Mo"}}})}});
  thread(2, 200,
         {{"snippet", "hello"},
          {"name", "Dinner club"},
          {"people", Json::array({{{"address", "+44 20 7946"}, {"name", "Ann Lee"}}})}});
  thread(3, 300, {{"snippet", "ok"}, {"draft", "see you at DINNER"}});
  load();
  struct Case {
    std::string query;
    std::vector<std::int64_t> want;
  };
  for (const auto& c : std::vector<Case>{{"", {3, 2, 1}},
                                         {"  dinner ", {3, 1}},
                                         {"'luigi's'", {1}},
                                         {"ann", {2}},
                                         {"555-01", {1}},
                                         {"55", {}},
                                         {"7946", {2}}}) {
    model->setQuery(c.query);
    EXPECT_EQ(ids(model->shown()), c.want) << "query " << c.query;
  }
}

TEST_F(ListModelTest, PinnedFirstOnTheMainTabAndTheOpenThreadShowsRead) {
  thread(1, 100, {{"pinned", true}});
  thread(2, 200, {{"unread", true}});
  thread(3, 300);
  thread(4, 50, {{"unread", true}});
  load();
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"t:1", "t:2", "t:4", "t:3"}));
  neighbours.shown = 2;
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"t:1", "t:4", "t:3", "t:2"}));
  model->hold().inFront = false;
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"t:1", "t:2", "t:4", "t:3"}));
  EXPECT_EQ(ids(model->order()), (std::vector<std::int64_t>{1, 2, 4, 3}));
}

TEST_F(ListModelTest, OutsideRowsMixInAndOldOnesWaitForTheFeedFloor) {
  for (std::int64_t id = 1; id <= 60; ++id)
    thread(id, 1000 + id * 100);
  neighbours.chats = {inboxChat("wa", "old", "Old", Moment{milliseconds(1500)}),
                      inboxChat("wa", "new", "New", Moment{milliseconds(999999)})};
  neighbours.channels = {voiceSpace("den", "Den"), voiceSpace("team", "Team", "g")};
  calls->hold(true);
  auto loading = model->load();
  base::drain();
  calls->release(2);  // the archive count, then the first page
  base::runUntil([&] { return model->loaded(); });
  auto keys = rowKeys();
  EXPECT_EQ(keys.front(), "n:wa:new");
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "n:wa:old"), 0) << "older than the loaded floor";
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "s:den"), 0);
  calls->hold(false);
  calls->release();
  base::runUntilDone(loading);
  keys = rowKeys();
  EXPECT_EQ(keys.size(), 63u) << "the group channel is never a space row";
  EXPECT_EQ(keys[keys.size() - 1], "s:den");
  EXPECT_EQ(keys[keys.size() - 2], "t:1");
  EXPECT_EQ(keys[keys.size() - 7], "n:wa:old") << "at the time of thread 5, a chat goes first";
  model->setQuery("den");
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"s:den"}));
}

TEST_F(ListModelTest, ArchiveTellsTheOutcomeAndUndoMovesItBack) {
  thread(1, 100);
  load();
  listen();
  run(model->archive(row(1)));
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Archived");
  EXPECT_FALSE(toasts[0].danger);
  EXPECT_TRUE(calls->threads()[1]["archived"].get<bool>());
  base::runUntil([&] { return model->shown().empty(); });
  toasts[0].undo();
  base::runUntil([&] { return !model->shown().empty(); });
  EXPECT_FALSE(calls->threads()[1]["archived"].get<bool>());
}

TEST_F(ListModelTest, FailuresComeBackAsDangerToastsAndTheReloadRestoresTheRow) {
  thread(1, 100);
  load();
  listen();
  calls->fail("archive", "phone unreachable");
  calls->fail("threadFlag", "nope");
  run(model->archive(row(1)));
  run(model->pin(row(1)));
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0].text, "Couldn't archive: phone unreachable");
  EXPECT_TRUE(toasts[0].danger);
  EXPECT_FALSE(toasts[0].undo);
  EXPECT_EQ(toasts[1].text, "Couldn't pin: nope");
  base::runUntil([&] { return !model->feed().loading(); });
  base::drain();
  EXPECT_FALSE(row(1).archived);
  EXPECT_FALSE(row(1).pinned);
}

TEST_F(ListModelTest, SelectionActionsCountTheirRows) {
  for (std::int64_t id = 1; id <= 3; ++id)
    thread(id, 100 * id);
  load();
  listen();
  model->toggle(1);
  model->toggle(3);
  model->toggle(1);
  model->toggle(2);
  EXPECT_EQ(model->selected(), (std::vector<std::int64_t>{3, 2}));
  run(model->archiveSelected());
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "2 conversations archived");
  EXPECT_FALSE(model->selecting());
  model->toggle(1);
  run(model->removeSelected());
  EXPECT_EQ(toasts.back().text, "1 conversation deleted");
  EXPECT_EQ(calls->threads().count(1), 0u);
}

TEST_F(ListModelTest, ArchivingASelectionThatStopsPartWaySaysSo) {
  for (std::int64_t id = 1; id <= 3; ++id)
    thread(id, 100 * id);
  load();
  listen();
  int n = 0;
  calls->on("archive", [&](const Json&) -> Json {
    if (++n == 2) throw zelko::Failure("busy");
    return nullptr;
  });
  for (std::int64_t id = 1; id <= 3; ++id)
    model->toggle(id);
  run(model->archiveSelected());
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Couldn't archive 2 conversations: busy");
  EXPECT_TRUE(toasts[0].danger);
}

TEST_F(ListModelTest, MarkAllReadCountsFailures) {
  for (std::int64_t id = 1; id <= 3; ++id)
    thread(id, 100 * id, {{"unread", true}});
  load();
  listen();
  model->arrange();
  calls->on("markRead", [&](const Json& a) -> Json {
    if (a["thread"] == 2) throw zelko::Failure("no");
    calls->threads()[a["thread"].get<std::int64_t>()]["unread"] = false;
    return nullptr;
  });
  run(model->markAllRead());
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "2 marked as read; 1 could not be");
  EXPECT_TRUE(toasts[0].danger);
  run(model->markAllRead());
}

TEST_F(ListModelTest, MarkAllReadCountsOutsideRowsBareAndSaysWhenNothingIsUnread) {
  thread(1, 100);
  load();
  listen();
  model->arrange();
  run(model->markAllRead());
  EXPECT_EQ(toasts.back().text, "Nothing is unread in Messages");
  neighbours.chats = {inboxChat("wa", "1", "A", Moment{milliseconds(50)}, 2),
                      inboxChat("wa", "2", "B", Moment{milliseconds(60)}, 0)};
  model->arrange();
  run(model->markAllRead());
  EXPECT_EQ(toasts.back().text, "1 marked as read");
}

TEST_F(ListModelTest, ArchivedCountIsDebouncedAndALateAnswerIsVoid) {
  thread(1, 100, {{"archived", true}, {"unread", true}});
  thread(2, 200, {{"archived", true}});
  load();
  EXPECT_EQ(model->archivedCount(), 2);
  EXPECT_EQ(neighbours.counts.back(), std::make_pair(2, 1));
  calls->clearLog();
  for (int i = 0; i < 5; ++i) {
    model->recountSoon();
    clock.advance(milliseconds(100));
  }
  base::drain();
  EXPECT_EQ(calls->count("conversationsPage"), 0u);
  clock.advance(milliseconds(600));
  base::drain();
  EXPECT_EQ(calls->count("conversationsPage"), 1u);
}

TEST_F(ListModelTest, TheArchiveSelectsEverythingOnceWhenAskedTo) {
  thread(1, 100, {{"archived", true}});
  thread(2, 200, {{"archived", true}});
  auto archive = std::make_unique<ConversationListModel>(sms, true, neighbours, clock, true);
  base::runUntilDone(archive->load());
  base::drain();
  EXPECT_EQ(archive->selected().size(), 2u);
  archive->toggle(1);
  base::runUntilDone(archive->load());
  base::drain();
  EXPECT_EQ(archive->selected(), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(ids(archive->shown()), (std::vector<std::int64_t>{2, 1}));
}

}  // namespace
}  // namespace doviridaz

namespace doviridaz {
namespace {

class ListMenuTest : public ListModelTest {};

std::vector<std::string> labels(const ChoiceSheet& sheet) {
  std::vector<std::string> out;
  for (const auto& c : sheet.choices)
    out.push_back(c.label + (c.destructive ? "!" : ""));
  return out;
}

TEST_F(ListMenuTest, TheMenuOffersWhatTheRowAndTheBackendAllow) {
  thread(1, 100, {{"unread", true}, {"people", Json::array({{{"address", "+1"}, {"name", "Ann"}}})}});
  thread(2, 200, {{"pinned", true}, {"muted", true}});
  load();
  std::optional<ChoiceSheet> asked;
  auto ask = [&](ChoiceSheet s) { asked = std::move(s); };
  EXPECT_EQ(labels(model->menuOf(row(1), ask)),
            (std::vector<std::string>{"Select", "Mark as read", "Pin to top", "Mute notifications", "Archive",
                                      "Delete conversation!"}));
  auto second = model->menuOf(row(2), ask);
  EXPECT_EQ(second.title, "Unknown");
  EXPECT_EQ(labels(second),
            (std::vector<std::string>{"Select", "Unpin", "Unmute", "Archive", "Delete conversation!"}))
      << "no people: no block choice";
  second.choices.back().action();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "Delete every message with Unknown? This can't be undone.");
  model->toggle(1);
  EXPECT_EQ(
      model->deleteSelectedQuestion().title,
      "Delete 1 conversation? Every message in it is deleted from this phone, for every app. This can't be "
      "undone.");
  EXPECT_EQ(model->deleteSelectedQuestion().choices[0].label, "Delete 1 conversation");
}

TEST_F(ListMenuTest, ABackendThatCannotDeleteOffersNoDeleteAndSaysSoOnASwipe) {
  calls = std::make_shared<core::MemoryCalls>();
  sms.install(calls);
  thread(1, 100);
  load();
  listen();
  auto sheet = model->menuOf(row(1), [](ChoiceSheet) {});
  EXPECT_EQ(labels(sheet).back(), "Archive");
  run(model->remove(row(1)));
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Update Corvel on your phone to delete from here.");
}

}  // namespace
}  // namespace doviridaz

namespace doviridaz {
namespace {

struct Snoozes : ListNeighbours {
  std::set<std::string> asleep, back;
  std::vector<std::string> said;
  bool snoozes() override { return true; }
  bool snoozed(const std::string& key) override { return asleep.count(key) > 0; }
  bool returned(const std::string& key) override { return back.count(key) > 0; }
  bool anySnoozedOrReturned() override { return !asleep.empty() || !back.empty(); }
  std::vector<std::pair<Moment, std::string>> snoozeChoices(Moment now) override {
    return {{now + std::chrono::hours(1), "For an hour"}};
  }
  void snooze(const std::string& key, Moment, const std::string& title) override {
    asleep.insert(key);
    said.push_back(title);
  }
  void unsnooze(const std::string& key) override { asleep.erase(key); }
};

TEST(ListSnoozeTest, SnoozedRowsLeaveReturnedOnesComeFirstAndUndoBringsThemBack) {
  setenv("TZ", "UTC", 1);
  tzset();
  base::FakeClock clock;
  core::Sms sms;
  auto calls = std::make_shared<core::MemoryCalls>();
  sms.install(calls);
  for (std::int64_t id = 1; id <= 3; ++id)
    calls->threads()[id] = Json{{"id", id}, {"date", 1000 * id}};
  Snoozes snoozes;
  ConversationListModel model(sms, false, snoozes, clock);
  std::vector<ListToast> toasts;
  model.onToast = [&](ListToast t) { toasts.push_back(std::move(t)); };
  base::runUntilDone(model.load());
  base::drain();
  auto keys = [&] {
    std::vector<std::string> out;
    for (const auto& r : model.arrange())
      out.push_back(rowKey(r));
    return out;
  };
  std::optional<ChoiceSheet> asked;
  auto menu = model.menuOf(*model.every()[1], [&](ChoiceSheet s) { asked = std::move(s); });
  auto snooze = std::find_if(menu.choices.begin(), menu.choices.end(),
                             [](const ListChoice& c) { return c.label == "Snooze…"; });
  ASSERT_NE(snooze, menu.choices.end());
  snooze->action();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "Snooze Unknown: it leaves Messages and comes back at the top.");
  asked->choices.at(0).action();
  EXPECT_EQ(keys(), (std::vector<std::string>{"t:3", "t:1"}));
  ASSERT_FALSE(toasts.empty());
  EXPECT_TRUE(toasts.back().text.starts_with("Snoozed until today ")) << toasts.back().text;
  model.setQuery(" ");
  EXPECT_EQ(keys().size(), 3u) << "a search shows snoozed rows too";
  model.setQuery("");
  toasts.back().undo();
  EXPECT_EQ(keys(), (std::vector<std::string>{"t:3", "t:2", "t:1"}));
  snoozes.back.insert("text:1");
  EXPECT_EQ(keys(), (std::vector<std::string>{"t:1", "t:3", "t:2"}));
  model.snoozeBack("");
  EXPECT_EQ(toasts.back().text, "A conversation is back from snooze");
}

}  // namespace
}  // namespace doviridaz
