// The notes thread, the site host test and the release notes.

#include <gtest/gtest.h>

#include <any>
#include <string>

#include "app/core/state/changelog.h"
#include "app/core/state/notes_to_self.h"
#include "app/core/state/site_host.h"

namespace core {
namespace {

TEST(NotesToSelfTest, OnlyTheExactAddressIsTheNotesThread) {
  EXPECT_TRUE(isNotes("@:notes"));
  EXPECT_TRUE(isNotes(std::any(std::string("@:notes"))));
  for (const char* other : {"@:Notes", "@:notes ", " @:notes", "@notes", ""})
    EXPECT_FALSE(isNotes(other)) << '"' << other << '"';
  EXPECT_FALSE(isNotes(std::any()));
  EXPECT_FALSE(isNotes(std::any(42)));
}

TEST(SiteHostTest, MatchesOnlyTheListedHosts) {
  const std::vector<std::string> hosts = {"corvel.example", "zelko.example", "chat.example", "relay.example",
                                          "shop.corvel.example"};
  struct Case {
    const char* host;
    bool site;
  } cases[] = {
      {"  CORVEL.EXAMPLE ", true},
      {"www.corvel.example", true},
      {"WWW.zelko.example", true},
      {"shop.corvel.example", true},
      {"www.www.corvel.example", false},
      {"blog.corvel.example", false},
      {"evilcorvel.example", false},
      {"corvel.example.evil", false},
      {"https://corvel.example", false},
      {"corvel.example:443", false},
      {"corvel.example/", false},
      {"", false},
      {"www.", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isSiteHostOf(c.host, hosts), c.site) << '"' << c.host << '"';
}

TEST(SiteHostTest, BuiltInListIsLowerCaseAndAtMostFive) {
  EXPECT_LE(siteHosts().size(), 5u);
  for (const std::string& host : siteHosts()) {
    EXPECT_TRUE(isSiteHost(host));
    EXPECT_EQ(host.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ /:"), std::string::npos) << host;
  }
}

TEST(ChangelogTest, LaterVersionComparesNumbersPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    bool later;
  } cases[] = {
      {"0.13.10", "0.13.9", true},
      {"0.13.9", "0.13.10", false},
      {"1.0", "1.0.0", false},
      {"1.0.0", "1.0", false},
      {"0.13.46+7", "0.13.46", false},
      {"0.13.47+1", "0.13.46", true},
      {"0.0.1", "", true},
      {"", "", false},
      {"0.13.x", "0.13.0", false},
      {"0.13.0", "0.13.x", true},
      {"2", "1.99.99", true},
      {"0.13.46", "0.13.46", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(laterVersion(c.a, c.b), c.later) << c.a << " vs " << c.b;
}

TEST(ChangelogTest, TableHoldsEveryReleaseNewestFirst) {
  const auto& notes = releaseNotes();
  ASSERT_EQ(notes.size(), 182u);
  EXPECT_EQ(notes.front().version, kAppVersion);
  EXPECT_EQ(notes.front().date, "2026-12-08");
  EXPECT_FALSE(notes.front().lines.empty());
  EXPECT_EQ(notes.back().version, "0.9.20");
  for (std::size_t i = 1; i < notes.size(); ++i)
    EXPECT_TRUE(laterVersion(notes[i - 1].version, notes[i].version)) << notes[i].version;
}

TEST(ChangelogTest, NotesSinceGivesTheUnseenNewestEntries) {
  auto versions = [](const std::vector<ReleaseNotes>& list) {
    std::vector<std::string> out;
    for (const auto& n : list)
      out.push_back(n.version);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(versions(notesSince("0.13.44")), (V{"0.13.46", "0.13.45"}));
  EXPECT_EQ(versions(notesSince("0.13.46")), V{});
  EXPECT_EQ(versions(notesSince("0.12.0")), (V{"0.13.46", "0.13.45", "0.13.44", "0.13.43", "0.13.42"}));
  EXPECT_EQ(versions(notesSince("", 1)), V{"0.13.46"});
  EXPECT_EQ(versions(notesSince("0.14.0")), V{});
}

}  // namespace
}  // namespace core
