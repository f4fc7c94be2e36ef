#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vendrel {

// One command of a palette. `flag` and `number` are carried for callers that mark commands; they take
// part in equality and hashing only.
struct CommandDescriptor {
  std::string id;
  std::string title;
  std::string group;  // empty: a group without a heading
  std::optional<std::string> keywords;
  std::optional<std::string> shortcut;
  bool flag = false;
  int number = 0;
  std::optional<std::string> hint;

  bool operator==(const CommandDescriptor&) const = default;
  std::size_t hash() const;
  std::string toString() const;
};

// A ranked result; `keyword` is the snippet shown when no query term was found in the title.
struct CommandMatch {
  CommandDescriptor command;
  std::optional<std::string> keyword;
  int index = 0;

  bool operator==(const CommandMatch&) const = default;
  std::size_t hash() const;
  std::string toString() const;
};

// A run of consecutive results under one label.
struct CommandGroup {
  std::string label;
  std::vector<CommandMatch> matches;

  bool operator==(const CommandGroup&) const = default;
  std::size_t hash() const;
  std::string toString() const;
};

// A piece of a text, matched by a query term or not.
struct CommandSegment {
  std::string text;
  bool match = false;

  bool operator==(const CommandSegment&) const = default;
  std::string toString() const;
};

// Every command whose title, group or keywords hold every query term, best first: a term at the start
// of the title ranks 0, at a word start 1, anywhere in the title 2, only in the group or keywords 3; the
// worst term decides, and ties keep the input order.
std::vector<CommandMatch> matchCommands(const std::vector<CommandDescriptor>& commands,
                                        const std::string& query);
std::vector<CommandGroup> groupCommands(const std::vector<CommandMatch>& matches);
// The pieces of text that match query terms (merged where they touch), covering the text in order.
std::vector<CommandSegment> highlightSegments(const std::string& text, const std::string& query);
int firstCommandCursor(const std::vector<CommandMatch>& matches);
// One step from current (back for a negative delta), wrapping at both ends; -1 for no matches.
int moveCommandCursor(const std::vector<CommandMatch>& matches, int current, int delta);

// The pieces the ranking is built from, open for tests.
namespace command_ranking {
std::string lower(const std::string& text);
std::string norm(const std::string& text);
std::vector<std::string> terms(const std::string& query);
std::optional<int> rankTerm(const std::string& normTitle, const std::string& normRest,
                            const std::string& term);
std::optional<std::string> keywordSnippet(const std::string& keywords, const std::vector<std::string>& terms);
}  // namespace command_ranking

}  // namespace vendrel
