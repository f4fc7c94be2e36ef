#include "app/doviridaz/ui/conversations/list_order.h"

#include <gtest/gtest.h>

#include "app/doviridaz/ui/conversations/list_hold.h"

namespace doviridaz {
namespace {

using std::chrono::milliseconds;

Moment at(int hour) {
  return Moment{milliseconds(std::int64_t(hour) * 3600000)};
}

ConversationRef thread(std::int64_t id, int hour, bool unread = false, bool pinned = false,
                       bool muted = false) {
  Conversation c;
  c.id = id;
  c.date = at(hour);
  c.unread = unread;
  c.pinned = pinned;
  c.muted = muted;
  return std::make_shared<const Conversation>(c);
}

std::vector<std::string> keys(const std::vector<ListEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    out.push_back(e.key);
  return out;
}

TEST(ListEntryTest, KeysAndUnreadByKind) {
  InboxChat chat = inboxChat("wa", "42", "Ann", at(3), 2);
  InboxChat quiet = inboxChat("wa", "43", "Bo", at(3), 2);
  quiet.muted = true;
  VoiceChannel space = voiceSpace("den-room", "Den");
  EXPECT_EQ(listEntry(thread(7, 1)).key, "t:7");
  EXPECT_EQ(listEntry(chat).key, "n:wa:42");
  EXPECT_EQ(listEntry(space).key, "s:den-room");
  EXPECT_TRUE(listEntry(chat).unread);
  EXPECT_FALSE(listEntry(quiet).unread);
  EXPECT_FALSE(listEntry(thread(1, 1, true, false, true)).unread) << "muted threads never count as unread";
  EXPECT_FALSE(listEntry(thread(1, 1, true), EntryOptions::unreadAs(false)).unread);
  EXPECT_EQ(listEntry(space).at, Moment{});
  EXPECT_EQ(listEntry(space, EntryOptions::atTime(at(5))).at, at(5));
  EXPECT_FALSE(listEntry(space).unread) << "no voice service: no unread spaces";
  EXPECT_TRUE(listEntry(space, {}, [](const VoiceChannel&) { return 3; }).unread);
}

TEST(ArrangedTest, PinnedThenUnreadThenNewest) {
  struct Case {
    const char* name;
    std::vector<ListEntry> entries;
    HeldKeys held;
    std::vector<std::string> want;
  };
  std::vector<Case> cases = {
      {"unread 9:00 before read 10:00; pinned read before both",
       {listEntry(thread(1, 9, true)), listEntry(thread(2, 10)),
        listEntry(thread(3, 1), EntryOptions::pinnedRow())},
       {},
       {"t:3", "t:1", "t:2"}},
      {"a held row keeps its unread place",
       {listEntry(thread(1, 9)), listEntry(thread(2, 10))},
       {"t:1"},
       {"t:1", "t:2"}},
      {"equal times: chats, then spaces, then threads by key text",
       {listEntry(thread(9, 4)), listEntry(thread(10, 4)),
        listEntry(voiceSpace("r", "R"), EntryOptions::atTime(at(4))),
        listEntry(inboxChat("x", "1", "X", at(4)))},
       {},
       {"n:x:1", "s:r", "t:10", "t:9"}},
  };
  for (const auto& c : cases) {
    auto before = keys(c.entries);
    EXPECT_EQ(keys(arranged(c.entries, c.held)), c.want) << c.name;
    EXPECT_EQ(keys(c.entries), before) << "the input is left as it was";
  }
}

TEST(ListHoldTest, HeldRowsGoTwoMinutesAfterTheLastActionButNeverUnderAPressedPointer) {
  base::FakeClock clock;
  ListHold hold(clock);
  std::vector<ListEntry> entries = {listEntry(thread(1, 9)), listEntry(thread(2, 10))};
  EXPECT_FALSE(hold.due());
  hold.read("t:1");
  EXPECT_EQ(hold.follow(entries), (std::set<std::string>{"t:1"}));
  ASSERT_TRUE(hold.due());
  EXPECT_EQ(*hold.due(), clock.now() + ListHold::kHoldFor);
  clock.advance(milliseconds(60000));
  hold.down();
  clock.advance(milliseconds(200000));
  EXPECT_EQ(hold.follow(entries).size(), 1u) << "a pressed pointer keeps the rows";
  hold.up();
  clock.advance(milliseconds(119000));
  EXPECT_EQ(hold.follow(entries).size(), 1u);
  clock.advance(milliseconds(1000));
  EXPECT_TRUE(hold.follow(entries).empty());
  EXPECT_FALSE(hold.due());
}

}  // namespace
}  // namespace doviridaz
