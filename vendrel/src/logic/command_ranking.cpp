#include "vendrel/src/logic/command_ranking.h"

#include <glib.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vendrel {
namespace command_ranking {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
// Word characters of the word-boundary test: ASCII letters, digits and the underscore.
bool isWord(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string lower(const std::string& text) {
  bool ascii =
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::string out = text;
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  gchar* down = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = down ? down : text;
  g_free(down);
  return out;
}

namespace {

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i]))
      ++i;
    size_t start = i;
    while (i < text.size() && !isSpace(text[i]))
      ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// The term right after a word boundary: "\b" followed by the literal term.
bool atWordStart(const std::string& title, const std::string& term) {
  if (term.empty()) return !title.empty() && isWord(title[0]);
  bool termWord = isWord(term[0]);
  for (size_t at = title.find(term); at != std::string::npos; at = title.find(term, at + 1)) {
    bool before = at > 0 && isWord(title[at - 1]);
    if (before != termWord) return true;
  }
  return false;
}

}  // namespace

std::string norm(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && isSpace(text[start]))
    ++start;
  while (end > start && isSpace(text[end - 1]))
    --end;
  return lower(text.substr(start, end - start));
}

std::vector<std::string> terms(const std::string& query) {
  return split(norm(query));
}

std::optional<int> rankTerm(const std::string& normTitle, const std::string& normRest,
                            const std::string& term) {
  if (normTitle.compare(0, term.size(), term) == 0) return 0;
  if (atWordStart(normTitle, term)) return 1;
  if (normTitle.find(term) != std::string::npos) return 2;
  if (normRest.find(term) != std::string::npos) return 3;
  return std::nullopt;
}

std::optional<std::string> keywordSnippet(const std::string& keywords,
                                          const std::vector<std::string>& queryTerms) {
  std::vector<std::string> words = split(keywords);
  if (words.empty()) return std::nullopt;
  std::vector<std::string> normal;
  for (const std::string& w : words)
    normal.push_back(norm(w));
  auto holds = [&](size_t word, const std::string& term) {
    return normal[word].find(term) != std::string::npos;
  };
  std::vector<std::string> kept;
  for (const std::string& t : queryTerms)
    for (size_t w = 0; w < words.size(); ++w)
      if (holds(w, t)) {
        kept.push_back(t);
        break;
      }
  if (kept.empty()) return std::nullopt;
  if (kept.size() == 1) {
    for (size_t w = 0; w < words.size(); ++w)
      if (holds(w, kept[0])) return words[w];
  }
  // The shortest run of words that covers every kept term; the first of equal length wins.
  std::vector<int> count(kept.size(), 0);
  size_t covered = 0, start = 0;
  std::optional<std::pair<size_t, size_t>> best;
  for (size_t end = 0; end < words.size(); ++end) {
    for (size_t k = 0; k < kept.size(); ++k)
      if (holds(end, kept[k]) && count[k]++ == 0) ++covered;
    while (covered == kept.size()) {
      if (!best || end - start < best->second - best->first) best = {start, end};
      for (size_t k = 0; k < kept.size(); ++k)
        if (holds(start, kept[k]) && --count[k] == 0) --covered;
      ++start;
    }
  }
  if (!best) return std::nullopt;
  size_t from = best->first, to = std::min(best->second, best->first + 11);
  std::string snippet = from > 0 ? "\u2026" : "";
  for (size_t w = from; w <= to; ++w)
    snippet += (w > from ? " " : "") + words[w];
  if (to < words.size() - 1) snippet += "\u2026";
  return snippet;
}

}  // namespace command_ranking

namespace {

void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

std::size_t CommandDescriptor::hash() const {
  std::hash<std::string> h;
  std::size_t seed = std::hash<std::string>{}("CommandDescriptor");
  for (const std::string* s : {&id, &title, &group})
    combine(seed, h(*s));
  for (const std::optional<std::string>* s : {&keywords, &shortcut, &hint})
    combine(seed, *s ? h(**s) : 0x51ed);
  combine(seed, flag ? 1 : 2);
  combine(seed, std::hash<int>{}(number));
  return seed;
}

std::string CommandDescriptor::toString() const {
  return "CommandDescriptor(" + id + ", " + quoted(title) + ", group: " + group + ")";
}

std::size_t CommandMatch::hash() const {
  std::size_t seed = command.hash();
  combine(seed, keyword ? std::hash<std::string>{}(*keyword) : 0x51ed);
  combine(seed, std::hash<int>{}(index));
  return seed;
}

std::string CommandMatch::toString() const {
  std::string out = "CommandMatch(" + std::to_string(index) + ", " + command.toString();
  if (keyword) out += ", keyword: " + quoted(*keyword);
  return out + ")";
}

std::size_t CommandGroup::hash() const {
  std::size_t seed = std::hash<std::string>{}(label);
  for (const CommandMatch& m : matches)
    combine(seed, m.hash());
  return seed;
}

std::string CommandGroup::toString() const {
  std::string list = "[";
  for (size_t i = 0; i < matches.size(); ++i)
    list += (i ? ", " : "") + matches[i].toString();
  return "CommandGroup(" + label + ", " + list + "])";
}

std::string CommandSegment::toString() const {
  return "CommandSegment(" + quoted(text) + ", match: " + (match ? "true" : "false") + ")";
}

std::vector<CommandMatch> matchCommands(const std::vector<CommandDescriptor>& commands,
                                        const std::string& query) {
  using namespace command_ranking;
  std::vector<std::string> queryTerms = terms(query);
  std::vector<CommandMatch> out;
  out.reserve(commands.size());
  if (queryTerms.empty()) {
    for (const CommandDescriptor& c : commands)
      out.push_back({c, std::nullopt, static_cast<int>(out.size())});
    return out;
  }
  struct Scored {
    const CommandDescriptor* command;
    int score;
    size_t position;
    std::optional<std::string> keyword;
  };
  std::vector<Scored> scored;
  for (size_t i = 0; i < commands.size(); ++i) {
    const CommandDescriptor& c = commands[i];
    std::string title = norm(c.title);
    std::string rest = norm(c.group + " " + c.keywords.value_or(""));
    int worst = 0;
    bool all = true, onlyRest = true;
    for (const std::string& t : queryTerms) {
      std::optional<int> rank = rankTerm(title, rest, t);
      if (!rank) {
        all = false;
        break;
      }
      worst = std::max(worst, *rank);
      onlyRest = onlyRest && *rank == 3;
    }
    if (!all) continue;
    std::optional<std::string> snippet;
    if (onlyRest) snippet = keywordSnippet(c.keywords.value_or(""), queryTerms);
    scored.push_back({&c, worst, i, std::move(snippet)});
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score < b.score; });
  for (Scored& s : scored)
    out.push_back({*s.command, std::move(s.keyword), static_cast<int>(out.size())});
  return out;
}

std::vector<CommandGroup> groupCommands(const std::vector<CommandMatch>& matches) {
  std::vector<CommandGroup> groups;
  for (const CommandMatch& m : matches) {
    if (groups.empty() || groups.back().label != m.command.group) groups.push_back({m.command.group, {}});
    groups.back().matches.push_back(m);
  }
  return groups;
}

std::vector<CommandSegment> highlightSegments(const std::string& text, const std::string& query) {
  std::vector<std::string> queryTerms = command_ranking::terms(query);
  if (queryTerms.empty() || text.empty()) return {{text, false}};
  // Lower-cased but not trimmed, so positions line up with the given text.
  std::string low = command_ranking::lower(text);
  std::vector<std::pair<size_t, size_t>> spans;
  for (const std::string& t : queryTerms) {
    if (t.empty()) continue;
    for (size_t at = low.find(t); at != std::string::npos; at = low.find(t, at + t.size()))
      spans.push_back({at, at + t.size()});
  }
  if (spans.empty()) return {{text, false}};
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<size_t, size_t>> merged;
  for (const auto& s : spans) {
    if (merged.empty() || s.first > merged.back().second)
      merged.push_back(s);
    else
      merged.back().second = std::max(merged.back().second, s.second);
  }
  std::vector<CommandSegment> out;
  size_t p = 0, L = text.size();
  for (const auto& [s, e] : merged) {
    size_t end = std::min(e, L);
    if (p < s) out.push_back({text.substr(p, std::min(s, L) - p), false});
    size_t from = std::min(s, end);
    out.push_back({text.substr(from, end - from), true});
    p = e;
  }
  if (p < L) out.push_back({text.substr(p), false});
  return out;
}

int firstCommandCursor(const std::vector<CommandMatch>& matches) {
  return matches.empty() ? -1 : 0;
}

int moveCommandCursor(const std::vector<CommandMatch>& matches, int current, int delta) {
  int n = static_cast<int>(matches.size());
  if (n == 0) return -1;
  int step = delta < 0 ? -1 : 1;
  return ((current + step) % n + n) % n;
}

}  // namespace vendrel
