#include "app/people/ui/contacts/contact_rows.h"

#include <gtest/gtest.h>

namespace people {
namespace {

core::E2eState friendAt(const std::string& address, std::optional<std::string> name) {
  core::E2eState state;
  state.address = address;
  state.state = "on";
  state.friendState = "yes";
  if (name) {
    core::Person person;
    person.address = address;
    person.name = name;
    state.person = person;
  }
  return state;
}

std::vector<std::string> shown(const std::vector<ContactRow>& rows) {
  std::vector<std::string> out;
  for (const ContactRow& row : rows)
    out.push_back(row.heading ? "# " + *row.heading : row.person->name);
  return out;
}

TEST(MatchingKey, DigitsAtNamesAndShortTexts) {
  EXPECT_EQ(matchingKey("+1 (555) 123-4567"), "5551234567");
  EXPECT_EQ(matchingKey("@Kim"), "@kim");
  EXPECT_EQ(matchingKey("Ab12"), "ab12");
}

TEST(ContactRows, FriendOnceWithTheContactsLabel) {
  ContactSources sources;
  sources.contacts = {{{"address", "+15551234567"}, {"name", "Ann (phone)"}, {"label", "mobile"}},
                      {{"address", "+15550000001"}, {"name", "Bo"}}};
  sources.e2eFriends = {friendAt("5551234567", "Ann")};
  auto rows = contactRows(sources, "", "all");
  EXPECT_EQ(shown(rows), (std::vector<std::string>{"# On Corvel", "Ann", "# Contacts", "Bo"}));
  EXPECT_EQ(rows[1].person->label, "mobile");
  EXPECT_TRUE(rows[1].person->isFriend);
}

TEST(ContactRows, UsernameFriendsOnceAndByQuery) {
  ContactSources sources;
  sources.e2eFriends = {friendAt("@kim", "Kim")};
  sources.usernameFriends = {{"1", "kim", "Kim", "", "yes", "ok", ""}, {"2", "lou", "", "", "yes", "ok", ""}};
  EXPECT_EQ(shown(contactRows(sources, "", "all")), (std::vector<std::string>{"# On Corvel", "Kim", "lou"}));
  EXPECT_EQ(shown(contactRows(sources, "@lo", "all")), (std::vector<std::string>{"# On Corvel", "lou"}));
  EXPECT_EQ(shown(contactRows(sources, "", "friends")),
            (std::vector<std::string>{"Kim", "lou"}));  // no headings
}

TEST(ContactRows, OutsideContactsJoinByNumberAndAnswerTheQueryThemselves) {
  ContactSources sources;
  sources.contacts = {{{"address", "+15551234567"}, {"name", "Ann"}}};
  core::InboxContact same{"telegram",          "t1", "Ann T", std::string("+1 555 123 4567"), std::nullopt,
                          std::string("@annt")};
  core::InboxContact alone{"telegram", "t2", "Zed Zo", std::nullopt, std::nullopt, std::nullopt};
  sources.networks = {{"telegram", "Telegram", {same, alone}}};
  auto rows = contactRows(sources, "", "all");
  EXPECT_EQ(shown(rows), (std::vector<std::string>{"Ann", "Zed Zo"}));
  EXPECT_EQ(rows[0].person->reaches.size(), 2u);
  EXPECT_EQ(shown(contactRows(sources, "", "telegram")), (std::vector<std::string>{"Ann", "Zed Zo"}));
  sources.contacts.clear();
  EXPECT_EQ(shown(contactRows(sources, "zed", "all")), (std::vector<std::string>{"Zed Zo"}));
}

}  // namespace
}  // namespace people
