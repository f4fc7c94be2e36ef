#include "app/core/records/people_gathering.h"

#include <gtest/gtest.h>

namespace core {
namespace {

PhoneContact phone(std::string address, std::optional<std::string> name, bool isFriend = false) {
  return PhoneContact{std::move(address), std::move(name), std::nullopt, std::nullopt, isFriend};
}

InboxContact inbox(std::string network, std::string name, std::optional<std::string> number = std::nullopt,
                   std::optional<std::string> handle = std::nullopt) {
  return InboxContact{std::move(network), "u-" + name,  std::move(name),
                      std::move(number),  std::nullopt, std::move(handle)};
}

TEST(NumberKey, Table) {
  struct Case {
    const char* number;
    const char* key;
  } cases[] = {{"+44 20 7946 0018", "2079460018"},
               {"020 7946 0018", "2079460018"},
               {"112", ""},
               {"123456", ""},
               {"1234567", "1234567"},
               {"+1 555 010 2000", "5550102000"},
               {"@red", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(numberKey(c.number), c.key) << c.number;
}

TEST(Gather, JoinsByNumber) {
  const auto people =
      gather({phone("+1 555 010 2000", "Red Fox")}, {inbox("signal", "Red Fox", "(555) 010-2000")});
  ASSERT_EQ(people->size(), 1u);
  EXPECT_EQ(people->at(0).reaches.size(), 2u);
  EXPECT_EQ(people->at(0).kinds(), (std::set<std::string>{"phone", "signal"}));
}

TEST(Gather, JoinsByAnUnambiguousFullNameOnly) {
  struct Case {
    const char* what;
    std::vector<PhoneContact> phones;
    std::vector<InboxContact> contacts;
    std::size_t people;
  } cases[] = {
      {"one word never joins", {phone("+15550102000", "Fox")}, {inbox("signal", "Fox")}, 2},
      {"a single full name joins", {phone("+15550102000", "Red Fox")}, {inbox("signal", "red  fox")}, 1},
      {"two of one network both stay alone",
       {phone("+15550102000", "Red Fox")},
       {inbox("signal", "Red Fox"), inbox("signal", "Red Fox")},
       3},
      {"two phone contacts of that name",
       {phone("+15550102000", "Red Fox"), phone("+15550109999", "Red Fox")},
       {inbox("signal", "Red Fox")},
       3},
      {"numbers that disagree",
       {phone("+15550102000", "Red Fox")},
       {inbox("signal", "Red Fox", "+15550109999")},
       2},
      {"a second contact of the same network",
       {phone("+15550102000", "Red Fox")},
       {inbox("signal", "Red Fox", "+15550102000"), inbox("signal", "Other", "+15550102000")},
       2},
      {"a six-digit number never joins", {phone("123456", "A")}, {inbox("signal", "B", "123456")}, 2},
      {"inbox contacts join each other by name",
       {},
       {inbox("signal", "Red Fox"), inbox("teams", "Red Fox")},
       1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gather(c.phones, c.contacts)->size(), c.people) << c.what;
}

TEST(Gather, PhoneContactsFirstThenOthersByName) {
  const auto people = gather({phone("+15550102000", "Zed"), phone("+15550103000", "  ")},
                             {inbox("signal", "bob"), inbox("teams", "Al"), inbox("teams", " ")});
  std::vector<std::string> names;
  for (const auto& p : *people)
    names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "+15550103000", "Al", "bob", "Someone"}));
}

TEST(PeopleTabs, NarrowedAndFriendsFirst) {
  const auto people =
      gather({phone("+15550102000", "Zed"), phone("@bea", "bea", true), phone("@al", "Al", true)},
             {inbox("signal", "Sig Nal", "+4930123456")});
  EXPECT_EQ(narrowed(people, "all").get(), people.get());
  EXPECT_EQ(narrowed(people, "phone")->size(), 3u);
  EXPECT_EQ(narrowed(people, "friends")->size(), 2u);
  EXPECT_EQ(narrowed(people, "signal")->size(), 1u);
  const auto ordered = friendsFirst(people);
  std::vector<std::string> names;
  for (const auto& p : *ordered)
    names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Al", "bea", "Zed", "Sig Nal"}));
  // A friend's "@" address is a way to reach them.
  EXPECT_EQ(ordered->at(0).reaches.size(), 1u);
}

TEST(PeopleSearch, Answers) {
  const auto people =
      gather({phone("+1 555 010 2000", "Red Fox")}, {inbox("telegram", "Red Fox", std::nullopt, "@Red_Fox")});
  ASSERT_EQ(people->size(), 1u);
  const Someone& fox = people->at(0);
  struct Case {
    const char* query;
    bool found;
  } cases[] = {{"", true},    {"  ", true},   {"red", true},   {"FOX", true},      {"01", false},
               {"010", true}, {"999", false}, {"red_f", true}, {"@red_fox", true}, {"blue", false}};
  for (const auto& c : cases)
    EXPECT_EQ(answers(fox, c.query), c.found) << c.query;
}

}  // namespace
}  // namespace core
