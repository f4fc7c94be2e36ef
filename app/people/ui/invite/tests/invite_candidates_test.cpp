#include "app/people/ui/invite/invite_candidates.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/people/ui/invite/invite_sending.h"
#include "app/people/ui/invite/invite_words.h"
#include "app/people/ui/invite/space_invite.h"
#include "app/people/ui/invite/text_invites.h"
#include "base/main_loop.h"

namespace people {
namespace {

core::Someone phone(const std::string& name, const std::string& number, bool inApp = false) {
  core::Someone person;
  person.name = name;
  person.number = number;
  person.isFriend = inApp;
  person.fromPhone = true;
  person.reaches.push_back({number, std::nullopt});
  return person;
}

Buddy buddy(const std::string& id, const std::string& username, const std::string& display = "") {
  return Buddy{id, username, display, "", "yes", "ok", ""};
}

std::vector<std::string> keysOf(const std::vector<InviteCandidate>& list) {
  std::vector<std::string> keys;
  for (const InviteCandidate& candidate : list)
    keys.push_back(candidate.key + (candidate.typed ? "*" : ""));
  return keys;
}

InviteSources sources() {
  InviteSources made;
  made.friends = {buddy("f2", "zed"), buddy("f1", "ana", "Ana Lima")};
  core::E2eState bo;
  bo.address = "+1 555 010 0003";
  bo.state = "on";
  bo.friendState = "yes";
  bo.id = "f2";
  made.e2e = {bo};
  made.contacts = std::vector<core::Someone>{
      phone("Carla", "+1 (555) 010-0001"),
      phone("Carla at work", "555 010 0001"),  // the same last ten digits
      phone("Short A", "12345"),
      phone("Short B", "(12) 345"),                   // the same digits, below seven: never merged
      phone("Zed's phone", "+1 555 010 0003", true),  // zed is listed as a friend already
      phone("Mia", "+44 20 7946 0000", true),         // in the app, but no friend of this device
  };
  return made;
}

TEST(InviteCandidates, ListsFriendsAndInAppFirstThenContactsOnce) {
  EXPECT_EQ(
      keysOf(inviteCandidates("", sources())),
      (std::vector<std::string>{"b:f1", "n:2079460000", "b:f2", "n:5550100001", "n:12345", "n:(12) 345"}));
}

TEST(InviteCandidates, QueriesAndTypedNumbers) {
  struct Case {
    std::string query;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"lima", {"b:f1"}},  // a friend's display name
      {"@ZE", {"b:f2"}},   // a username, "@" left out
      {"carla", {"n:5550100001"}},
      {"+1 (555) 010-0009", {"n:5550100009*"}},  // a number nobody has: offered first, typed
      {"555.010.0001", {"n:5550100001"}},        // Carla's number: no typed entry
      {"123456", {}},                            // six digits: nothing typed
      {"555 010 00x9", {}},                      // letters: nothing typed
  };
  for (const Case& c : cases)
    EXPECT_EQ(keysOf(inviteCandidates(c.query, sources())), c.keys) << c.query;
}

TEST(InviteCandidates, TypedNumbersStayPickedAndGoneFriendsDrop) {
  InviteSources made = sources();
  std::map<std::string, InviteCandidate> typed;
  for (const InviteCandidate& candidate : inviteCandidates("555 010 0009", made))
    if (candidate.typed) typed[candidate.key] = candidate;
  made.friends.pop_back();  // ana is no friend any more
  const std::vector<InviteCandidate> picked =
      pickedInvitees({"n:5550100009", "b:f1", "n:5550100001", "x"}, made, typed);
  EXPECT_EQ(keysOf(picked), (std::vector<std::string>{"n:5550100009*", "n:5550100001"}));
}

TEST(InviteWords, CountsAndTexts) {
  EXPECT_EQ(sendButtonWords(0), "Send invites");
  EXPECT_EQ(sendButtonWords(1), "Send invite");
  EXPECT_EQ(sendButtonWords(3), "Send 3 invites");
  EXPECT_EQ(byTextWords(2, 0), "");
  EXPECT_EQ(byTextWords(1, 1), "By text");
  EXPECT_EQ(byTextWords(2, 2), "By text, one each");
  EXPECT_EQ(byTextWords(3, 1), "2 in the app, 1 by text");
  EXPECT_EQ(askQuestionWords(1, true, "Carla"), "Send an invite by text?");
  EXPECT_EQ(askQuestionWords(2, false, ""), "Share the invite with 2 people?");
  EXPECT_EQ(askQuestionWords(1, false, "Carla"), "Share the invite with Carla?");
  EXPECT_EQ(askExplanationWords(3, 2, true, true),
            "Sent from your phone, one text each, and 1 friend invited in the app. Once they set up Corvel, "
            "the invite will be waiting.");
  EXPECT_EQ(askExplanationWords(1, 1, true, false),
            "From your number, one text each. Once they set up Corvel, the invite will be waiting.");
  EXPECT_EQ(confirmWords(1, true), "Send text");
  EXPECT_EQ(confirmWords(4, true), "Send 4 texts");
  EXPECT_EQ(confirmWords(4, false), "Share invite");
  EXPECT_EQ(emptyListWords("  bob ", false),
            "Nobody called \"bob\". Type a whole number to text an invite to it.");
  EXPECT_EQ(inviteText("L", "", "Den"), "You're invited to join Den on Corvel: L");
  EXPECT_EQ(inviteText("L", "@ana", "Den"), "@ana invited you to join Den on Corvel: L");
}

class FailingTexts : public TextInvites {
 public:
  base::Task<std::vector<TextInvitee>> send(std::vector<TextInvitee> invitees, WaitingInvite waiting,
                                            std::string text) override {
    sentText = text;
    kind = waiting.kind;
    std::vector<TextInvitee> failed;
    for (const TextInvitee& invitee : invitees)
      if (fails.count(invitee.label)) failed.push_back(invitee);
    co_return failed;
  }
  std::set<std::string> fails;
  std::string sentText, kind;
};

class InviteSendingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(calls);
    TextInvites::install(texts);
  }
  void TearDown() override {
    TextInvites::install(nullptr);
    core::Sms::instance().setStandalone(false);
  }
  InviteTally deliver(InviteTarget target, const std::vector<InviteCandidate>& picked, bool canText) {
    std::optional<InviteTally> tally;
    [](InviteTarget target, InviteSplit split, bool canText,
       std::optional<InviteTally>* out) -> base::Task<void> {
      *out = co_await deliverInvites(std::move(target), std::move(split), canText);
    }(target, splitInvitees(target, picked), canText, &tally);
    base::drain();
    return tally.value();
  }
  InviteTarget target(std::set<std::string> missed = {}) {
    InviteTarget made;
    made.kind = "space";
    made.name = "Lounge";
    made.link = "https://x.example/s/1";
    made.share = [this, missed](std::vector<Buddy> friends) -> base::Task<std::vector<Buddy>> {
      shared = friends.size();
      std::vector<Buddy> out;
      for (const Buddy& one : friends)
        if (missed.count(one.id)) out.push_back(one);
      co_return out;
    };
    made.inside = [] { return std::set<std::string>{"in"}; };
    return made;
  }
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  std::shared_ptr<FailingTexts> texts = std::make_shared<FailingTexts>();
  std::size_t shared = 0;
};

InviteCandidate friendPick(const std::string& id, const std::string& name) {
  return {"b:" + id, name, buddy(id, name), std::nullopt, std::nullopt, true, false};
}
InviteCandidate textPick(const std::string& name, const std::string& number) {
  return {"n:" + number, name, std::nullopt, number, std::nullopt, false, false};
}

TEST_F(InviteSendingTest, FriendsInsideAreLeftOutAndOneMissOfThreeWarns) {
  const std::vector<InviteCandidate> picked{friendPick("a", "ann"), friendPick("in", "ivo"),
                                            textPick("Carla", "5550100001"), textPick("Dan", "5550100002")};
  texts->fails = {"Dan"};
  const InviteTally tally = deliver(target(), picked, true);
  EXPECT_EQ(shared, 1u);  // ivo is in the space already
  EXPECT_EQ(texts->kind, "space");
  EXPECT_EQ(texts->sentText, "You're invited to join Lounge on Corvel: https://x.example/s/1");
  const InviteReport report = inviteReport(picked, tally);
  EXPECT_TRUE(report.sent);
  EXPECT_TRUE(report.warning);
  EXPECT_EQ(report.text, "Invited 2; couldn't reach Dan");
}

TEST_F(InviteSendingTest, NobodyReachedKeepsTheSheetOpen) {
  const std::vector<InviteCandidate> picked{friendPick("a", "ann"), textPick("Carla", "5550100001")};
  texts->fails = {"Carla"};
  const InviteReport report = inviteReport(picked, deliver(target({"a"}), picked, true));
  EXPECT_FALSE(report.sent);
  EXPECT_EQ(report.text, "Couldn't reach ann, Carla. Try again in a moment, or share the link.");
}

TEST_F(InviteSendingTest, WithoutTextsOneShareCountsForAll) {
  const std::vector<InviteCandidate> picked{textPick("A", "5550100001"), textPick("B", "5550100002"),
                                            textPick("C", "5550100003")};
  const InviteReport report = inviteReport(picked, deliver(target(), picked, false));
  EXPECT_EQ(calls->count("shareText"), 1u);
  EXPECT_EQ(report.text, "Invited 3");
  EXPECT_FALSE(report.warning);
  const std::vector<InviteCandidate> one{friendPick("a", "ann")};
  EXPECT_EQ(inviteReport(one, deliver(target(), one, true)).text, "Invited ann");
}

TEST_F(InviteSendingTest, TheDefaultTextsGoThroughTheFacadeOneEach) {
  TextInvites::install(nullptr);
  calls->fail("send", "No signal");
  std::optional<std::vector<TextInvitee>> failed;
  [](std::optional<std::vector<TextInvitee>>* out) -> base::Task<void> {
    std::vector<TextInvitee> invitees{{"A", "5550100001", false}, {"B", "5550100002", false}};
    WaitingInvite waiting;
    std::string text = "hi";
    *out = co_await TextInvites::instance().send(invitees, waiting, text);
  }(&failed);
  base::drain();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->size(), 2u);
  EXPECT_EQ(calls->count("send"), 2u);
}

class VoiceWithCall : public SpaceVoice {
 public:
  std::optional<std::string> callRoom() const override { return call; }
  std::vector<std::string> callMembers() const override { return {"m1", "m2"}; }
  std::vector<std::string> inChannel(const std::string& room) const override {
    return room == "r1" ? std::vector<std::string>{"p1"} : std::vector<std::string>{};
  }
  std::optional<std::string> call;
};

TEST(SpaceInvite, InsideFollowsTheCallThenTheRelay) {
  auto voice = std::make_shared<VoiceWithCall>();
  SpaceVoice::install(voice);
  const SpaceChannel lounge{"Lounge", std::nullopt, false, "https://x.example/s/1", "r1"};
  voice->call = "r1";
  EXPECT_EQ(inSpace(lounge), (std::set<std::string>{"m1", "m2"}));
  voice->call.reset();
  EXPECT_EQ(inSpace(lounge), (std::set<std::string>{"p1"}));
  voice->call = "r2";
  EXPECT_EQ(inSpace(lounge), (std::set<std::string>{"p1"}));
  const InviteTarget target = spaceInviteTarget(lounge);
  EXPECT_EQ(target.words, "Join me in Lounge on Corvel: https://x.example/s/1");
  EXPECT_EQ(target.copied, "Invite link copied. Anyone with it can join Lounge from a browser.");
  SpaceVoice::install(nullptr);
  EXPECT_TRUE(inSpace(lounge).empty());
}

}  // namespace
}  // namespace people
