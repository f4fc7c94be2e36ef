#include "vendrel/src/tokens/token_sheet.h"

#include <algorithm>
#include <unordered_map>

#include "vendrel/src/tokens/css_text.h"
#include "vendrel/src/tokens/css_values.h"

namespace vendrel {

using namespace css_text;

bool TokenCondition::holds(const Attrs& attrs, const Classes& classes) const {
  bool plain;
  if (isClass) {
    plain = classes.count(name) > 0;
  } else {
    auto it = attrs.find(name);
    plain = it != attrs.end() && (!value || it->second == *value);
  }
  return negated ? !plain : plain;
}

namespace {

bool isNameChar(char c) { return isWord(c) || c == '-'; }

std::string withoutComments(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t open = text.find("/*", pos);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find("*/", open + 2);
    if (close == std::string_view::npos) break;  // an open comment stays text and is skipped as such
    out.append(text.substr(pos, open - pos));
    pos = close + 2;
  }
  out.append(text.substr(pos));
  return out;
}

std::string withoutImports(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = text.find('@', pos);
    if (at == std::string::npos) break;
    std::string_view rest = std::string_view(text).substr(at);
    std::size_t semicolon = text.find(';', at);
    if ((rest.substr(0, 7) == "@import" || rest.substr(0, 8) == "@charset") && semicolon != std::string::npos) {
      out.append(text, pos, at - pos);
      pos = semicolon + 1;
    } else {
      out.append(text, pos, at + 1 - pos);
      pos = at + 1;
    }
  }
  out.append(text, pos);
  return out;
}

std::shared_ptr<const Declarations> declarationsOf(std::string_view body) {
  auto declarations = std::make_shared<Declarations>();
  std::unordered_map<std::string, std::size_t> index;
  for (const std::string& piece : splitTop(body, ';')) {
    if (piece.compare(0, 2, "--") != 0) continue;
    std::size_t colon = piece.find(':');
    if (colon == std::string::npos) continue;
    std::string name(trim(std::string_view(piece).substr(0, colon)));
    std::string value;
    bool space = false;
    for (char c : trim(std::string_view(piece).substr(colon + 1))) {
      if (isSpace(c)) {
        space = true;
        continue;
      }
      if (space) value += ' ';
      space = false;
      value += c;
    }
    auto [place, added] = index.emplace(name, declarations->size());
    if (added) {
      declarations->emplace_back(std::move(name), std::move(value));
    } else {
      (*declarations)[place->second].second = std::move(value);
    }
  }
  return declarations;
}

struct Selector {
  std::vector<TokenCondition> conditions;
  std::vector<TokenCondition> subject;
  int specificity = 0;
};

// [data-name] or [data-name=value], the value optionally in quotes, starting at text[pos] == '['.
std::optional<TokenCondition> attributeAt(std::string_view text, std::size_t& pos) {
  std::size_t i = pos;
  if (text.substr(i, 6) != "[data-") return std::nullopt;
  i += 6;
  std::size_t nameStart = i;
  while (i < text.size() && isNameChar(text[i])) ++i;
  if (i == nameStart) return std::nullopt;
  TokenCondition condition{std::string(text.substr(nameStart, i - nameStart)), std::nullopt, false, false};
  if (i < text.size() && text[i] == '=') {
    ++i;
    if (i < text.size() && (text[i] == '\'' || text[i] == '"')) ++i;
    std::size_t valueStart = i;
    while (i < text.size() && text[i] != '\'' && text[i] != '"' && text[i] != ']') ++i;
    condition.value = std::string(text.substr(valueStart, i - valueStart));
    if (i < text.size() && (text[i] == '\'' || text[i] == '"')) ++i;
  }
  if (i >= text.size() || text[i] != ']') return std::nullopt;
  pos = i + 1;
  return condition;
}

std::optional<Selector> selectorOf(std::string_view text) {
  // An empty selector asks for nothing and would apply everywhere; CSS drops it, and so do we.
  if (text.empty()) return std::nullopt;
  Selector selector;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char c = text[pos];
    if (isSpace(c)) {
      while (pos < text.size() && isSpace(text[pos])) ++pos;
      selector.subject.clear();
    } else if (text.substr(pos, 5) == ":root") {
      pos += 5;
      ++selector.specificity;
    } else if (text.substr(pos, 5) == ":not(") {
      std::size_t inner = pos + 5;
      auto condition = attributeAt(text, inner);
      if (!condition || inner >= text.size() || text[inner] != ')') return std::nullopt;
      condition->negated = true;
      selector.conditions.push_back(*condition);
      ++selector.specificity;
      pos = inner + 1;
    } else if (c == '[') {
      auto condition = attributeAt(text, pos);
      if (!condition) return std::nullopt;
      selector.conditions.push_back(*condition);
      selector.subject.push_back(*condition);
      ++selector.specificity;
    } else if (c == '.' && pos + 1 < text.size() && (isLetter(text[pos + 1]) || text[pos + 1] == '_')) {
      std::size_t start = ++pos;
      while (pos < text.size() && isNameChar(text[pos])) ++pos;
      TokenCondition condition{std::string(text.substr(start, pos - start)), std::nullopt, false, true};
      selector.conditions.push_back(condition);
      selector.subject.push_back(condition);
      ++selector.specificity;
    } else {
      return std::nullopt;
    }
  }
  return selector;
}

// The index of the "}" that closes the "{" at open, or the end of the text when it is never closed.
std::size_t matchingBrace(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i;
  }
  return text.size();
}

void readBlocks(std::string_view text, std::vector<TokenRule>& rules, bool reducedMotion, int nesting) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) return;
    std::size_t close = matchingBrace(text, open);
    std::string_view prelude = trim(text.substr(pos, open - pos));
    std::string_view body = text.substr(open + 1, close - open - 1);
    pos = close + 1;

    if (!prelude.empty() && prelude[0] == '@') {
      if (prelude.substr(0, 6) == "@media" && prelude.find("prefers-reduced-motion") != std::string_view::npos &&
          nesting < TokenSheet::kMaxSheetNesting) {
        readBlocks(body, rules, true, nesting + 1);
      }
      continue;
    }
    if (body.find('{') != std::string_view::npos) continue;
    auto declarations = declarationsOf(body);
    if (declarations->empty()) continue;
    for (const std::string& selectorText : splitTop(prelude, ',')) {
      auto selector = selectorOf(selectorText);
      if (!selector) continue;
      TokenRule rule;
      rule.conditions = std::move(selector->conditions);
      rule.subject = std::move(selector->subject);
      rule.declarations = declarations;
      rule.specificity = selector->specificity;
      rule.order = static_cast<int>(rules.size());
      rule.reducedMotion = reducedMotion;
      rules.push_back(std::move(rule));
    }
  }
}

}  // namespace

void TokenSheet::sortRules(std::vector<TokenRule>& rules) {
  std::stable_sort(rules.begin(), rules.end(), [](const TokenRule& a, const TokenRule& b) {
    if (a.specificity != b.specificity) return a.specificity < b.specificity;
    return a.order < b.order;
  });
}

TokenSheet TokenSheet::parse(std::string_view text) { return parseAll({text}); }

TokenSheet TokenSheet::parseAll(const std::vector<std::string_view>& texts) {
  std::vector<TokenRule> rules;
  for (std::string_view text : texts) {
    if (text.size() > kMaxSheetLength) continue;
    readBlocks(withoutImports(withoutComments(text)), rules, false, 0);
  }
  sortRules(rules);
  return TokenSheet(std::move(rules));
}

void TokenSheet::append(std::vector<TokenRule> rules) {
  int next = 0;
  for (const TokenRule& rule : rules_) next = std::max(next, rule.order + 1);
  for (TokenRule& rule : rules) {
    rule.order = next++;
    rules_.push_back(std::move(rule));
  }
  sortRules(rules_);
}

}  // namespace vendrel
