#include "app/doviridaz/groups/groups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <list>
#include <set>

#include "app/doviridaz/groups/groups_file.h"
#include "base/failure.h"

namespace doviridaz {
namespace {

namespace fs = std::filesystem;

std::string idOf(int n) {
  char text[33];
  std::snprintf(text, sizeof text, "%032x", n);
  return text;
}

struct Member;

// Members reach each other through this: what one sends arrives at the other as the JSON text peers send,
// on a later turn of the main loop.
struct Wire {
  std::map<std::string, Member*> byId;
  std::set<std::string> down;    // unreachable accounts
  std::set<std::string> holds;   // a relay holds what goes to these
  std::vector<std::string> log;  // "from>to what"
};

struct LoopPort : GroupsFile {
  LoopPort(fs::path path, Wire& wire, std::string id)
      : GroupsFile(
            std::move(path),
            [id] {
              return std::optional<OwnAccount>(OwnAccount{id, "k" + id, std::nullopt});
            },
            [](const std::string& address) -> std::optional<GroupEntry> {
              if (address.rfind("@u", 0) != 0) return std::nullopt;
              const std::string id = idOf(std::stoi(address.substr(2)));
              return GroupEntry{id, "k" + id, address};
            }),
        wire(wire),
        id(std::move(id)) {}

  bool knownPeer(const std::string& peer) const override { return peer != id && wire.byId.contains(peer); }
  base::Task<GroupDelivery> send(std::string peer, GroupEnvelopeOut envelope) override {
    co_return deliver(peer, envelope);
  }
  base::Task<bool> sendDirect(std::string peer, GroupEnvelopeOut envelope, bool) override {
    co_return deliver(peer, envelope).taken;
  }
  GroupDelivery deliver(const std::string& peer, const GroupEnvelopeOut& envelope);
  void wake(const std::string& peer) override { woken.push_back(peer); }
  bool internet() const override { return online; }
  bool hereNow(const std::string& peer) const override { return !wire.down.contains(peer); }
  std::optional<std::string> addressOf(const std::string& peer) const override {
    if (!friends.contains(peer)) return std::nullopt;
    return "@u" + std::to_string(std::stoi(peer, nullptr, 16));
  }
  bool isFriend(const std::string& peer) const override { return friends.contains(peer); }
  base::Task<void> note(std::string, std::string text) override {
    notes.push_back(text);
    co_return;
  }
  base::Task<void> storeIn(std::string, std::string from, std::string text, std::int64_t at) override {
    in.push_back(from.substr(28) + ":" + text + "@" + std::to_string(at));
    co_return;
  }
  base::Task<std::int64_t> storeOut(std::string, std::string) override { co_return ++lastRow; }
  base::Task<void> rowState(std::int64_t row, std::string state) override {
    rows[row] = state;
    co_return;
  }
  void typingHeard(const std::string&, const std::string& from, bool on, std::int64_t) override {
    typing.push_back(from.substr(28) + (on ? " on" : " off"));
  }
  void playSound() override { ++sounds; }

  Wire& wire;
  std::string id;
  bool online = true;
  std::set<std::string> friends;
  std::vector<std::string> woken, notes, in, typing;
  std::map<std::int64_t, std::string> rows;
  std::int64_t lastRow = 0;
  int sounds = 0;
  std::vector<std::string> ids;  // envelope ids received
};

struct Member {
  Member(Wire& wire, const fs::path& dir, int n, base::Clock& clock)
      : id(idOf(n)),
        port(std::make_shared<LoopPort>(dir / (std::to_string(n) + ".json"), wire, id)),
        groups(port, clock) {
    wire.byId[id] = this;
    base::runUntilDone(groups.start());
  }
  std::string id;
  std::shared_ptr<LoopPort> port;
  Groups groups;
};

GroupDelivery LoopPort::deliver(const std::string& peer, const GroupEnvelopeOut& envelope) {
  if (wire.down.contains(peer) || !wire.byId.contains(peer)) return GroupDelivery{};
  const std::string bytes = base::compact(envelope.body);
  wire.log.push_back(id.substr(28) + ">" + peer.substr(28) + " " + envelope.body.value("do", ""));
  Member* to = wire.byId[peer];
  const std::string from = id;
  const std::string envelopeId = envelope.id;
  const std::int64_t at = envelope.at;
  base::post([to, from, bytes, envelopeId, at] {
    to->port->ids.push_back(envelopeId);
    to->groups.heard(GroupReceived{from, *base::parseJson(bytes), at});
  });
  return GroupDelivery{true, wire.holds.contains(peer)};
}

class GroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("groups-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override {
    base::drain();
    members.clear();
    fs::remove_all(dir);
  }
  Member& member(int n) { return members.emplace_back(wire, dir, n, clock); }
  // Everyone is everyone's friend.
  void befriendAll() {
    for (auto& a : members)
      for (auto& b : members)
        if (a.id != b.id) a.port->friends.insert(b.id);
  }
  template <typename T>
  T run(base::Task<T> task) {
    auto result = base::runUntilDone(task);
    base::drain();
    base::drain();
    return result;
  }
  void run(base::Task<void> task) {
    base::runUntilDone(task);
    base::drain();
    base::drain();
  }
  std::string failure(base::Task<void> task) {
    try {
      base::runUntilDone(task);
    } catch (const zelko::Failure& f) {
      return f.sentence();
    }
    return "";
  }
  static std::vector<std::string> addresses(int from, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
      out.push_back("@u" + std::to_string(from + i));
    return out;
  }
  // A state as a member would send it.
  static base::Json stateBody(const std::string& g, std::int64_t v, const std::vector<int>& members,
                              const std::vector<int>& admins, const std::string& name = "Hike") {
    base::Json list = base::Json::array();
    for (int m : members)
      list.push_back({{"i", idOf(m)}, {"k", "k" + idOf(m)}});
    base::Json adminIds = base::Json::array();
    for (int a : admins)
      adminIds.push_back(idOf(a));
    return {{"g", g},
            {"do", "state"},
            {"s", {{"v", v}, {"name", name}, {"members", list}, {"admins", adminIds}}}};
  }
  void hear(Member& to, int from, base::Json body) {
    to.groups.heard(GroupReceived{idOf(from), std::move(body), clock.epochMs()});
    base::drain();
    base::drain();
  }
  int count(const std::string& what) const {
    return static_cast<int>(std::count(wire.log.begin(), wire.log.end(), what));
  }
  static std::string s(int n) { return idOf(n).substr(28); }

  fs::path dir;
  base::FakeClock clock;
  Wire wire;
  std::list<Member> members;
  const std::string g = std::string(31, 'a') + "1";
};

TEST_F(GroupsTest, CreatingNeedsSomeoneAndAtMostFiftyPeople) {
  auto& a = member(1);
  EXPECT_EQ(failure([&]() -> base::Task<void> { co_await a.groups.create("x", {}); }()),
            "A group needs someone in it");
  EXPECT_EQ(failure([&]() -> base::Task<void> { co_await a.groups.create("x", addresses(100, 50)); }()),
            "A group can have 50 people");
  Group made = run(a.groups.create("  Forty nine  ", addresses(100, 49)));
  EXPECT_EQ(made.members.size(), 50u);
  EXPECT_EQ(made.name, "Forty nine");
  EXPECT_TRUE(made.amAdmin());
  EXPECT_TRUE(isGroupId(made.id));
  EXPECT_EQ(a.port->notes.back(), "You made the group \"Forty nine\"");
  // Kept in the file: a fresh service reads it back.
  Groups again(a.port, clock);
  base::runUntilDone(again.start());
  EXPECT_EQ(again.of(made.id), made);

  EXPECT_EQ(failure(a.groups.add(made.id, "@u500")), "A group can have 50 people");
  EXPECT_EQ(failure(a.groups.add(idOf(99), "@u500")), "Not in that group");
}

TEST_F(GroupsTest, AMadeGroupReachesItsMembersAndChangesFollow) {
  auto& a = member(1);
  auto& b = member(2);
  auto& c = member(3);
  befriendAll();
  Group made = run(a.groups.create("", addresses(2, 1)));
  ASSERT_TRUE(b.groups.of(made.id));
  EXPECT_FALSE(b.groups.of(made.id)->amAdmin());
  EXPECT_EQ(b.port->sounds, 1);
  EXPECT_EQ(b.port->notes.back(), "@u1 added you to a group");
  EXPECT_EQ(a.port->notes.back(), "You made the group");

  const int told = count(s(1) + ">" + s(2) + " state");
  run(a.groups.add(made.id, "@u2"));
  EXPECT_EQ(count(s(1) + ">" + s(2) + " state"), told) << "adding a member again sends nothing";
  EXPECT_EQ(a.groups.of(made.id)->v, 1);

  run(a.groups.add(made.id, "@u3"));
  run(a.groups.rename(made.id, "Hike"));
  run(a.groups.setAdmin(made.id, b.id, true));
  ASSERT_TRUE(c.groups.of(made.id));
  EXPECT_EQ(c.groups.of(made.id)->v, 4);
  EXPECT_EQ(b.groups.of(made.id)->v, 4);
  EXPECT_TRUE(b.groups.of(made.id)->amAdmin());
  EXPECT_EQ(b.port->notes,
            (std::vector<std::string>{"@u1 added you to a group", "@u1 added @u3",
                                      "@u1 named the group \"Hike\"", "@u1 made @u2 an admin"}));
  EXPECT_EQ(a.port->notes.back(), "You made @u2 an admin");

  // A text reaches every other member.
  EXPECT_TRUE(run(b.groups.sendText(made.id, "hello")));
  EXPECT_EQ(a.port->in.back().substr(0, 10), s(2) + ":hello");
  EXPECT_EQ(c.port->in.size(), 1u);
  EXPECT_EQ(b.port->rows[1], "sent");

  // Removing tells the removed member too, whose copy is then gone.
  run(b.groups.remove(made.id, c.id));
  EXPECT_TRUE(c.groups.of(made.id)->gone);
  EXPECT_EQ(c.port->notes.back(), "@u2 removed you");
  EXPECT_EQ(b.port->notes.back(), "You removed @u3");
  EXPECT_FALSE(run(c.groups.sendText(made.id, "still here?")));
  EXPECT_EQ(failure(c.groups.rename(made.id, "x")), "Not in that group");
  EXPECT_EQ(failure(a.groups.rename(idOf(77), "x")), "Not in that group");
}

TEST_F(GroupsTest, ReceivedStatesThatDoNotFitAreIgnored) {
  auto& a = member(1);
  befriendAll();
  a.port->friends = {idOf(2), idOf(3)};
  hear(a, 2, stateBody(g, 5, {1, 2, 3}, {2}));
  ASSERT_TRUE(a.groups.of(g));
  const Group before = *a.groups.of(g);
  struct Case {
    const char* what;
    int from;
    base::Json body;
  };
  std::vector<int> fiftyOne;
  for (int i = 1; i <= 51; ++i)
    fiftyOne.push_back(i);
  const Case cases[] = {
      {"equal version", 2, stateBody(g, 5, {1, 2}, {2}, "Other")},
      {"lower version", 2, stateBody(g, 4, {1, 2}, {2}, "Other")},
      {"from a non-admin", 3, stateBody(g, 6, {1, 2, 3}, {2, 3}, "Other")},
      {"sender not in its own admins", 2, stateBody(g, 6, {1, 2, 3}, {3}, "Other")},
      {"sender not among its members", 2, stateBody(g, 6, {1, 3}, {2}, "Other")},
      {"no members", 2, stateBody(g, 6, {}, {2}, "Other")},
      {"51 members", 2, stateBody(g, 6, fiftyOne, {2}, "Other")},
  };
  for (const auto& c : cases) {
    hear(a, c.from, c.body);
    EXPECT_EQ(a.groups.of(g), before) << c.what;
  }
  const std::string upper = std::string(31, 'A') + "1";
  hear(a, 2, stateBody(upper, 1, {1, 2}, {2}));
  EXPECT_FALSE(a.groups.of(upper));
  // Typing is heard only from members.
  hear(a, 9, {{"g", g}, {"do", "typing"}, {"on", true}});
  hear(a, 3, {{"g", g}, {"do", "typing"}, {"on", true}});
  EXPECT_EQ(a.port->typing, std::vector<std::string>{s(3) + " on"});
  // So are texts.
  hear(a, 9, {{"g", g}, {"do", "text"}, {"t", "psst"}});
  EXPECT_TRUE(a.port->in.empty());
}

TEST_F(GroupsTest, StrangersCannotAddAndAGoneGroupComesBack) {
  auto& a = member(1);
  hear(a, 2, stateBody(g, 1, {1, 2}, {2}));
  EXPECT_FALSE(a.groups.of(g)) << "a stranger's state makes no group";
  EXPECT_EQ(a.port->sounds, 0);
  a.port->friends = {idOf(2)};
  hear(a, 2, stateBody(g, 1, {1, 2}, {2}));
  ASSERT_TRUE(a.groups.of(g));
  EXPECT_EQ(a.port->notes.back(), "@u2 added you to \"Hike\"");
  EXPECT_EQ(a.port->sounds, 1);
  EXPECT_EQ(a.groups.of(g)->member(idOf(2))->address, "@u2") << "the sender's address is filled in";

  hear(a, 2, stateBody(g, 2, {2, 3}, {2}));
  ASSERT_TRUE(a.groups.of(g)->gone);
  EXPECT_EQ(a.groups.of(g)->v, 2);
  EXPECT_EQ(a.port->notes.back(), "@u2 removed you");
  hear(a, 2, stateBody(g, 3, {1, 2, 3}, {2}));
  EXPECT_FALSE(a.groups.of(g)->gone);
  EXPECT_EQ(a.port->notes.back(), "@u2 added you to \"Hike\"");
  EXPECT_EQ(a.port->sounds, 2);
}

TEST_F(GroupsTest, WhenTheLastAdminLeavesTheSmallestIdLeadsEverywhere) {
  auto& a = member(1);
  auto& b = member(5);
  auto& c = member(3);
  befriendAll();
  Group made = run(a.groups.create("Trip", {"@u5", "@u3"}));
  run(a.groups.leave(made.id));
  EXPECT_TRUE(a.groups.of(made.id)->gone);
  EXPECT_EQ(a.port->notes.back(), "You left the group");
  for (Member* m : {&b, &c}) {
    auto copy = m->groups.of(made.id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->members.size(), 2u);
    EXPECT_TRUE(copy->member(c.id)->admin);
    EXPECT_FALSE(copy->member(b.id)->admin);
    EXPECT_EQ(copy->v, 1) << "a leave keeps the version";
    EXPECT_EQ(m->port->notes.back(), "@u1 left");
  }
  EXPECT_TRUE(c.groups.of(made.id)->amAdmin());
  EXPECT_EQ(failure(a.groups.leave(made.id)), "Not in that group");
}

TEST_F(GroupsTest, TwoAdminsChangingFromOneVersionKeepTheirOwnAndMembersTheFirst) {
  auto& a = member(1);
  auto& b = member(2);
  auto& c = member(3);
  befriendAll();
  Group made = run(a.groups.create("Trip", {"@u2", "@u3"}));
  run(a.groups.setAdmin(made.id, b.id, true));
  // Both admins rename from version 2 before hearing each other.
  const std::size_t mark = wire.log.size();
  auto first = a.groups.rename(made.id, "From A");
  auto second = b.groups.rename(made.id, "From B");
  base::runUntilDone(first);
  base::runUntilDone(second);
  base::drain();
  base::drain();
  EXPECT_EQ(a.groups.of(made.id)->name, "From A");
  EXPECT_EQ(b.groups.of(made.id)->name, "From B");
  // The member keeps whichever state reached it first and ignores the other of equal version.
  std::string firstToC;
  for (std::size_t i = mark; i < wire.log.size() && firstToC.empty(); ++i) {
    if (wire.log[i] == s(1) + ">" + s(3) + " state") firstToC = "From A";
    if (wire.log[i] == s(2) + ">" + s(3) + " state") firstToC = "From B";
  }
  EXPECT_EQ(c.groups.of(made.id)->name, firstToC);
  EXPECT_EQ(c.groups.of(made.id)->v, 3);
  // A later change with a higher version settles everyone.
  run(b.groups.rename(made.id, "Settled"));
  EXPECT_EQ(a.groups.of(made.id)->name, "Settled");
  EXPECT_EQ(c.groups.of(made.id)->name, "Settled");
}

TEST_F(GroupsTest, UnreachedTextsFailOrAreOwedAndSettledWhenRoutesChange) {
  auto& a = member(1);
  auto& b = member(2);
  auto& c = member(3);
  befriendAll();
  Group made = run(a.groups.create("Trip", {"@u2", "@u3"}));
  wire.down = {b.id, c.id};
  EXPECT_TRUE(run(a.groups.sendText(made.id, "anyone?")));
  EXPECT_EQ(a.port->rows[1], "failed");
  EXPECT_TRUE(a.groups.owed().empty()) << "a text nobody took is not owed";

  wire.down = {c.id};
  wire.holds = {b.id};
  EXPECT_TRUE(run(a.groups.sendText(made.id, "hi")));
  EXPECT_EQ(a.port->rows[2], "sent");
  EXPECT_EQ(a.port->woken, std::vector<std::string>{b.id}) << "a held text wakes its member";
  ASSERT_EQ(a.groups.owed().size(), 1u);
  const GroupOwed owedText = a.groups.owed()[0];
  EXPECT_EQ(owedText.to, c.id);

  // Two changes while c is away leave one owed state for c, the newer.
  run(a.groups.rename(made.id, "One"));
  run(a.groups.rename(made.id, "Two"));
  ASSERT_EQ(a.groups.owed().size(), 2u);
  EXPECT_FALSE(a.groups.owed()[1].t);

  // Kept: a restarted service still owes the same.
  Groups restarted(a.port, clock);
  a.port->online = false;
  base::runUntilDone(restarted.start());
  EXPECT_EQ(restarted.owed(), a.groups.owed());
  a.port->online = true;

  wire.down.clear();
  a.groups.routesChanged();
  a.groups.routesChanged();
  clock.advance(Groups::kSettleWait);
  base::runUntil([&] { return a.groups.owed().empty(); });
  base::drain();
  base::drain();
  EXPECT_TRUE(a.groups.owed().empty());
  EXPECT_EQ(c.groups.of(made.id)->name, "Two");
  ASSERT_EQ(c.port->in.size(), 1u);
  EXPECT_EQ(c.port->in[0], s(1) + ":hi@" + std::to_string(owedText.at)) << "the first attempt's time";
  EXPECT_NE(std::find(c.port->ids.begin(), c.port->ids.end(), owedText.i), c.port->ids.end())
      << "the first attempt's id";
}

TEST_F(GroupsTest, OwedTextsOlderThanAWeekAreDropped) {
  auto& a = member(1);
  auto& b = member(2);
  auto& c = member(3);
  befriendAll();
  Group made = run(a.groups.create("Trip", {"@u2", "@u3"}));
  wire.down = {c.id};
  run(a.groups.sendText(made.id, "hi"));
  ASSERT_EQ(a.groups.owed().size(), 1u);
  clock.advance(std::chrono::milliseconds(Groups::kOwedForMs + 1));
  wire.down.clear();
  run(a.groups.settleOwed());
  EXPECT_TRUE(a.groups.owed().empty());
  EXPECT_TRUE(c.port->in.empty());
  (void)b;
}

TEST_F(GroupsTest, ChangesThatChangeNothingAreNotMadeAndOnlyAdminsChange) {
  auto& a = member(1);
  auto& b = member(2);
  befriendAll();
  Group made = run(a.groups.create("Trip", {"@u2"}));
  const std::size_t sent = wire.log.size();
  run(a.groups.rename(made.id, "  Trip "));
  run(a.groups.setAdmin(made.id, a.id, false));
  run(a.groups.setAdmin(made.id, b.id, false));
  run(a.groups.remove(made.id, a.id));
  run(a.groups.remove(made.id, idOf(42)));
  EXPECT_EQ(wire.log.size(), sent);
  EXPECT_EQ(a.groups.of(made.id)->v, 1);
  EXPECT_EQ(a.groups.ofThread(made.thread), a.groups.of(made.id));
  EXPECT_FALSE(a.groups.ofThread(-5));
  EXPECT_EQ(failure(b.groups.rename(made.id, "Mine")), "Only an admin of the group can change it");
  EXPECT_EQ(failure(b.groups.remove(made.id, a.id)), "Only an admin of the group can change it");
  EXPECT_EQ(b.groups.of(made.id)->name, "Trip");
}

TEST_F(GroupsTest, TypingGoesOnlyToMembersHereNow) {
  auto& a = member(1);
  auto& b = member(2);
  auto& c = member(3);
  befriendAll();
  Group made = run(a.groups.create("Trip", {"@u2", "@u3"}));
  wire.down = {c.id};
  run(a.groups.sendTyping(made.id, true));
  EXPECT_EQ(b.port->typing, std::vector<std::string>{s(1) + " on"});
  EXPECT_TRUE(c.port->typing.empty());
  a.port->online = false;
  run(a.groups.sendTyping(made.id, false));
  EXPECT_EQ(b.port->typing.size(), 1u);
}

}  // namespace
}  // namespace doviridaz
