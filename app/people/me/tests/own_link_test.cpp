#include "app/people/me/own_link.h"

#include <gtest/gtest.h>

namespace me {
namespace {

TEST(OwnLink, RefusesWhatCannotBeALink) {
  struct Case {
    std::string label, address;
    std::optional<std::string> problem;
  };
  const std::string site = "An address needs a site's name, like example.com.";
  std::string emoji24, emoji25;
  for (int i = 0; i < 24; ++i)
    emoji24 += "🙂";
  emoji25 = emoji24 + "🙂";
  const Case cases[] = {
      {"Site", "https://ana.example.org", std::nullopt},
      {"Site", "https://ana.example.org:443/a/b?c#d", std::nullopt},
      {"", "https://a.org", "Give the link a name, like Website."},
      {emoji24, "https://a.org", std::nullopt},
      {emoji25, "https://a.org", "A link's name is 24 characters at most."},
      {"A\u200Bb", "https://a.org", "That name has a character that can't be shown."},
      {"Site", "", "Type the link's address."},
      {"Site", "https://a.org/" + std::string(190, 'x'), "An address is 200 characters at most."},
      {"Site", "https://a.org/\u200B", "An address has no spaces in it."},
      {"Site", "https://a.org/a b", "An address has no spaces in it."},
      {"Site", "http://a.org", "Only https:// addresses can be added."},
      {"Site", "https://a.org\\x", "That isn't an address."},
      {"Site", "https://a.org:8443/", site},
      {"Site", "https://1.2.3.4/", site},
      {"Site", "https://user@a.org/", site},
      {"Site", "https://localhost/", site},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OwnLink::problemOf(c.label, c.address), c.problem) << c.label << " " << c.address;
}

TEST(OwnLink, TidiesAndShortens) {
  EXPECT_EQ(OwnLink::tidyAddress("  ana.example.org "), "https://ana.example.org");
  EXPECT_EQ(OwnLink::tidyAddress("ftp://x.org"), "ftp://x.org");
  EXPECT_EQ(OwnLink::tidyLabel("  My \t  site\n"), "My site");
  EXPECT_EQ(OwnLink("a", "https://ana.example.org/").shortForm(), "ana.example.org");
  EXPECT_EQ(OwnLink("a", "https://ana.example.org/blog/").shortForm(), "ana.example.org/blog/");
  EXPECT_EQ(OwnLink("a", "https://Ana.example.org/x").host(), "ana.example.org");
}

TEST(OwnLink, ListsKeepFiveDistinctGoodLinks) {
  base::Json list = base::Json::array();
  list.push_back({{"l", "bad"}, {"u", "http://x.org"}});
  list.push_back(7);
  for (int i = 0; i < 7; ++i)
    list.push_back(
        {{"l", "  Link  " + std::to_string(i)}, {"u", "https://s" + std::to_string(i % 6) + ".org"}});
  const auto links = OwnLink::listOf(list);
  ASSERT_TRUE(links);
  ASSERT_EQ(links->size(), 5u);
  EXPECT_EQ((*links)[0], OwnLink("Link 0", "https://s0.org"));
  EXPECT_EQ(OwnLink::listOf(base::Json::object()), std::nullopt);
  base::Json twice =
      base::Json::array({{{"l", "a"}, {"u", "https://a.org"}}, {{"l", "b"}, {"u", "https://a.org"}}});
  ASSERT_EQ(OwnLink::listOf(twice)->size(), 1u);
  EXPECT_EQ(OwnLink::listOf(twice)->front().label(), "a");
}

}  // namespace
}  // namespace me
