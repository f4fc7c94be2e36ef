#include "app/doviridaz/ui/thread/link_cards.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

Buddy buddy(std::string username, std::string state, std::string id) {
  Buddy b;
  b.username = std::move(username);
  b.state = std::move(state);
  b.id = std::move(id);
  return b;
}

TEST(LinkCards, TheCreditFriendIsTheAcceptedFriendOfAOneToOneUsernameChat) {
  const std::vector<Buddy> friends = {buddy("ann", "yes", "a1"), buddy("bo", "asked", "b1")};
  const std::vector<core::Person> ann = {{"@Ann", {}, {}, {}}};
  struct Case {
    std::vector<core::Person> people;
    bool group, paired, deskOwn;
    std::optional<std::string> id;
  } cases[] = {
      {ann, false, false, false, "a1"},                            // mixed case finds the lower-case username
      {ann, false, true, false, std::nullopt},                     // through a paired phone: none
      {ann, false, true, true, "a1"},                              // the computer's own account
      {ann, true, false, false, std::nullopt},                     // a group
      {{{"@bo", {}, {}, {}}}, false, false, false, std::nullopt},  // not an accepted friend
      {{{"+1555", {}, {}, {}}}, false, false, false, std::nullopt},  // a phone number
  };
  for (const auto& c : cases) {
    auto found = creditFriendOf(c.people, c.group, c.paired, c.deskOwn, friends);
    EXPECT_EQ(found ? std::optional<std::string>(found->id) : std::nullopt, c.id);
  }
}

TEST(LinkCards, TextsThatStartLikeACardAreRecognised) {
  core::Message m;
  m.body = "  📎 Holiday pictures\nZelko file: abc";
  EXPECT_TRUE(fileCardLike(m, true));
  EXPECT_FALSE(fileCardLike(m, false)) << "only in a username chat";
  m.parts.push_back({1, "image/jpeg", "a.jpg"});
  EXPECT_FALSE(fileCardLike(m, true)) << "not with an attachment";
  m.parts.clear();
  EXPECT_EQ(railText(m, false), "📎 Holiday pictures\n");
  EXPECT_EQ(railText(m, true), "");
  EXPECT_TRUE(walletCardLike(" I sent you 5 coins"));
  EXPECT_TRUE(walletCardLike("What's your wallet address? I'd like to send you some coins."));
  EXPECT_FALSE(walletCardLike("I sent the file"));
}

}  // namespace
}  // namespace doviridaz
