#include "vendrel/src/logic/command_ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrel {
namespace {

CommandDescriptor command(std::string title, std::string group = "",
                          std::optional<std::string> keywords = std::nullopt) {
  CommandDescriptor c;
  c.id = "id:" + title;
  c.title = std::move(title);
  c.group = std::move(group);
  c.keywords = std::move(keywords);
  return c;
}

std::vector<std::string> titles(const std::vector<CommandMatch>& matches) {
  std::vector<std::string> out;
  for (const CommandMatch& m : matches)
    out.push_back(m.command.title);
  return out;
}

int scoreOf(const std::string& title, const std::string& group, const std::string& query) {
  std::string t = command_ranking::norm(title), rest = command_ranking::norm(group + " ");
  int worst = -1;
  for (const std::string& term : command_ranking::terms(query)) {
    auto r = command_ranking::rankTerm(t, rest, term);
    if (!r) return -1;
    worst = std::max(worst, *r);
  }
  return worst;
}

TEST(CommandRankingTest, ABlankQueryKeepsEverythingInOrder) {
  std::vector<CommandDescriptor> all{command("Zed"), command("Alpha"), command("Mid")};
  auto matches = matchCommands(all, "   ");
  EXPECT_EQ(titles(matches), (std::vector<std::string>{"Zed", "Alpha", "Mid"}));
  for (size_t i = 0; i < matches.size(); ++i) {
    EXPECT_EQ(matches[i].index, static_cast<int>(i));
    EXPECT_FALSE(matches[i].keyword);
  }
}

TEST(CommandRankingTest, TheWorstTermDecides) {
  struct Case {
    std::string title, group, query;
    int score;  // -1: left out
  } cases[] = {
      {"Settings", "", "set", 0},
      {"Quick set up", "", "set", 1},
      {"Reset", "", "set", 2},
      {"New chat", "", "new ch", 1},
      {"Newsletters", "Chats", "new ch", 3},
      {"Alice", "Chats", "new ch", -1},
      {"Sum a+b now", "", "a+b", 1},
      {"Item (1)", "", "(1)", 2},
      {"x(1)", "", "(1)", 1},
      {"ÉCOLE", "", "éco", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scoreOf(c.title, c.group, c.query), c.score) << c.title << " / " << c.query;
}

TEST(CommandRankingTest, EqualScoresKeepTheirInputOrder) {
  std::vector<CommandDescriptor> all{command("Offset"), command("Settings"), command("Reset"),
                                     command("Quick set up")};
  EXPECT_EQ(titles(matchCommands(all, "set")),
            (std::vector<std::string>{"Settings", "Quick set up", "Offset", "Reset"}));
}

TEST(CommandRankingTest, SnippetsOnlyWhenNothingWasFoundInTheTitle) {
  std::vector<CommandDescriptor> all{command("Ada", "People", "alice@example.org bob"),
                                     command("Bobby", "People", "alice@example.org")};
  auto matches = matchCommands(all, "alice");
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].keyword, "alice@example.org");
  auto mixed = matchCommands(all, "bob alice");
  ASSERT_EQ(mixed.size(), 2u);
  // Both score 3 and keep their order; "bob" in Bobby's title means no snippet for it.
  EXPECT_EQ(mixed[0].keyword, "alice@example.org bob");
  EXPECT_EQ(mixed[1].command.title, "Bobby");
  EXPECT_FALSE(mixed[1].keyword);
}

TEST(CommandRankingTest, KeywordSnippetIsTheShortestCoveringRunOfAtMostTwelveWords) {
  using command_ranking::keywordSnippet;
  EXPECT_EQ(keywordSnippet("Alice Bob Carol", {"bo"}), "Bob");
  EXPECT_EQ(keywordSnippet("Alice Bob Carol", {"alice", "carol"}), "Alice Bob Carol");
  EXPECT_EQ(keywordSnippet("Alice Bob Carol", {"zed"}), std::nullopt);
  EXPECT_EQ(keywordSnippet("   ", {"a"}), std::nullopt);
  std::string twenty;
  for (int i = 1; i <= 20; ++i)
    twenty += "w" + std::to_string(i) + (i == 3 ? "x" : i == 19 ? "y" : "") + " ";
  std::string expected = "\u2026";
  for (int i = 3; i <= 14; ++i)
    expected += (i > 3 ? " w" : "w") + std::to_string(i) + (i == 3 ? "x" : "");
  expected += "\u2026";
  EXPECT_EQ(keywordSnippet(twenty, {"3x", "19y"}), expected);
}

TEST(CommandRankingTest, GroupsAreRunsInRankedOrder) {
  std::vector<CommandDescriptor> all{command("a1", "Conversations"), command("a2", "Conversations"),
                                     command("a3", "Go to"), command("a4", "Conversations")};
  auto groups = groupCommands(matchCommands(all, ""));
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].label, "Conversations");
  EXPECT_EQ(groups[0].matches.size(), 2u);
  EXPECT_EQ(groups[2].label, "Conversations");
}

TEST(CommandRankingTest, HighlightingMergesTouchingSpans) {
  using S = std::vector<CommandSegment>;
  EXPECT_EQ(highlightSegments("Reset", "set"), (S{{"Re", false}, {"set", true}}));
  EXPECT_EQ(highlightSegments("abc", "ab bc"), (S{{"abc", true}}));
  EXPECT_EQ(highlightSegments("", "x"), (S{{"", false}}));
  EXPECT_EQ(highlightSegments("Hello", "   "), (S{{"Hello", false}}));
  EXPECT_EQ(highlightSegments("Hello", "zz"), (S{{"Hello", false}}));
  EXPECT_EQ(highlightSegments("a-a-a", "a"),
            (S{{"a", true}, {"-", false}, {"a", true}, {"-", false}, {"a", true}}));
}

TEST(CommandRankingTest, TheCursorWrapsBothWays) {
  std::vector<CommandMatch> three = matchCommands({command("a"), command("b"), command("c")}, "");
  EXPECT_EQ(moveCommandCursor(three, 2, 1), 0);
  EXPECT_EQ(moveCommandCursor(three, 0, -1), 2);
  EXPECT_EQ(moveCommandCursor(three, 0, 5), 1);
  EXPECT_EQ(moveCommandCursor({}, 0, 1), -1);
  EXPECT_EQ(firstCommandCursor(three), 0);
  EXPECT_EQ(firstCommandCursor({}), -1);
}

TEST(CommandRankingTest, RecordsPrintAndCompare) {
  CommandDescriptor a = command("Chat", "Go to");
  a.id = "go:chat";
  EXPECT_EQ(a.toString(), "CommandDescriptor(go:chat, \"Chat\", group: Go to)");
  CommandMatch m{a, "k", 2};
  EXPECT_EQ(m.toString(),
            "CommandMatch(2, CommandDescriptor(go:chat, \"Chat\", group: Go to), keyword: \"k\")");
  EXPECT_EQ((CommandSegment{"x", true}).toString(), "CommandSegment(\"x\", match: true)");
  CommandDescriptor b = a;
  EXPECT_EQ(a.hash(), b.hash());
  b.number = 1;
  EXPECT_NE(a, b);
  EXPECT_NE(a.hash(), b.hash());
  CommandGroup g{"Go to", {m}};
  EXPECT_EQ(g, (CommandGroup{"Go to", {m}}));
  EXPECT_EQ(g.hash(), (CommandGroup{"Go to", {m}}).hash());
}

}  // namespace
}  // namespace vendrel
