#include "app/looks/custom_css.h"

#include <set>

#include "app/looks/rgb.h"
#include "base/text.h"
#include "vendrel/src/tokens/css_values.h"
#include "vendrel/src/tokens/tokens.h"

namespace looks {

std::vector<std::string> CustomCss::known;
std::optional<CustomCssResult> CustomCss::lastCheck;

namespace {

constexpr const char* kBoost = ":root:root:root:root:root:root:root:root";

bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool wordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string collapsed(std::string_view text) {
  std::string out;
  bool gap = false;
  for (char c : base::trimmed(text)) {
    if (space(c)) {
      gap = true;
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

bool blank(std::string_view text) {
  return base::trimmed(text).empty();
}

std::string quoted(std::string_view text) {
  return "\"" + CustomCss::shortened(text) + "\"";
}

// An attribute test "[data-name]" or "[data-name=value]" at `at`; moves past it.
bool attributeTest(std::string_view s, std::size_t& at) {
  if (s.substr(at, 6) != "[data-") return false;
  std::size_t p = at + 6;
  std::size_t start = p;
  while (p < s.size() && (wordChar(s[p]) || s[p] == '-'))
    ++p;
  if (p == start) return false;
  if (p < s.size() && s[p] == '=') {
    ++p;
    if (p < s.size() && (s[p] == '\'' || s[p] == '"')) ++p;
    while (p < s.size() && s[p] != '\'' && s[p] != '"' && s[p] != ']')
      ++p;
    if (p < s.size() && (s[p] == '\'' || s[p] == '"')) ++p;
  }
  if (p >= s.size() || s[p] != ']') return false;
  at = p + 1;
  return true;
}

// The probe: which reader reads each token under each attribute set, and whether the words could be read.
class Probe {
 public:
  Probe(std::shared_ptr<const vendrel::TokenSheet> sheet, std::vector<vendrel::Attrs> sets)
      : sheet_(std::move(sheet)), sets_(std::move(sets)) {
    std::set<std::string> seen;
    for (const auto& rule : sheet_->rules())
      for (const auto& [name, value] : *rule.declarations)
        if (seen.insert(name).second) names_.push_back(name);
    for (const auto& set : sets_) {
      auto tokens = vendrel::Tokens::root(sheet_, set);
      std::vector<std::pair<std::string, int>> kinds;
      for (const auto& name : names_)
        for (int reader = 0; reader < 6; ++reader)
          if (reads(*tokens, name, reader)) {
            kinds.emplace_back(name, reader);
            break;
          }
      kinds_.push_back(std::move(kinds));
      readable_.push_back(wordsContrast(*tokens) >= 3);
    }
  }

  std::optional<std::string> broken(const std::vector<CustomCss::Entry>& entries) const {
    std::vector<vendrel::TokenRule> rules = sheet_->rules();
    try {
      auto added = vendrel::TokenSheet::parse(CustomCss::write(entries));
      for (const auto& rule : added.rules())
        rules.push_back(rule);
    } catch (const std::exception&) {
      return "it can't be read as CSS";
    }
    auto trial = std::make_shared<const vendrel::TokenSheet>(std::move(rules));
    for (std::size_t i = 0; i < sets_.size(); ++i) {
      auto tokens = vendrel::Tokens::root(trial, sets_[i]);
      for (const auto& [name, reader] : kinds_[i])
        if (!reads(*tokens, name, reader)) return "with it, " + name.substr(2) + " can't be read";
      if (readable_[i] && wordsContrast(*tokens) < 3) {
        auto theme = sets_[i].count("theme") ? sets_[i].at("theme") : std::string();
        std::string reason = "with it, the words can't be read on the " + theme + " page";
        for (auto at = reason.find("  "); at != std::string::npos; at = reason.find("  "))
          reason.erase(at, 1);
        return reason;
      }
    }
    return std::nullopt;
  }

 private:
  static bool reads(const vendrel::Tokens& tokens, const std::string& name, int reader) {
    try {
      switch (reader) {
        case 0:
          tokens.color(name);
          break;
        case 1:
          tokens.len(name);
          break;
        case 2:
          tokens.transition(name);
          break;
        case 3:
          tokens.curve(name);
          break;
        case 4:
          tokens.cssShadows(name);
          break;
        default:
          tokens.gradient(name);
          break;
      }
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  static double wordsContrast(const vendrel::Tokens& tokens) {
    try {
      return contrast(tokens.color("app-ink"), tokens.color("app-paper"));
    } catch (const std::exception&) {
      return 0;
    }
  }

  std::shared_ptr<const vendrel::TokenSheet> sheet_;
  std::vector<vendrel::Attrs> sets_;
  std::vector<std::string> names_;
  std::vector<std::vector<std::pair<std::string, int>>> kinds_;
  std::vector<bool> readable_;
};

}  // namespace

std::string cutUtf16(std::string_view text, std::size_t units) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80             ? 1
                         : (c & 0xE0) == 0xC0 ? 2
                         : (c & 0xF0) == 0xE0 ? 3
                         : (c & 0xF8) == 0xF0 ? 4
                                              : 1;
    std::size_t cost = length == 4 ? 2 : 1;
    if (used + cost > units) break;
    used += cost;
    i += length;
  }
  return std::string(text.substr(0, std::min(i, text.size())));
}

bool CustomCss::on(const Choices& state) {
  return state.choice("custom_css_on", "off") == "on";
}

std::string CustomCss::text(const Choices& state) {
  return state.choice("custom_css", "");
}

std::string CustomCss::used(const Choices& state) {
  return on(state) ? text(state) : std::string();
}

void CustomCss::save(Choices& state, const std::string& text, bool on) {
  state.set("custom_css", cutUtf16(text, kMaxChars));
  state.setFlag("custom_css_on", on);
}

std::string CustomCss::shortened(std::string_view text) {
  std::string flat = collapsed(text);
  if (base::utf16Length(flat) <= 60) return flat;
  return cutUtf16(flat, 57) + "...";
}

bool CustomCss::isName(std::string_view name) {
  if (name.size() < 3 || name.substr(0, 2) != "--") return false;
  for (char c : name.substr(2))
    if (!wordChar(c) && c != '-') return false;
  return true;
}

bool CustomCss::isSelector(std::string_view s) {
  if (s.empty()) return false;
  std::size_t at = 0;
  while (at < s.size()) {
    if (space(s[at])) {
      while (at < s.size() && space(s[at]))
        ++at;
    } else if (s.substr(at, 5) == ":root") {
      at += 5;
    } else if (s.substr(at, 5) == ":not(") {
      std::size_t p = at + 5;
      if (!attributeTest(s, p) || p >= s.size() || s[p] != ')') return false;
      at = p + 1;
    } else if (s[at] == '[') {
      if (!attributeTest(s, at)) return false;
    } else if (s[at] == '.') {
      std::size_t p = at + 1;
      if (p >= s.size() || !((s[p] >= 'A' && s[p] <= 'Z') || (s[p] >= 'a' && s[p] <= 'z') || s[p] == '_'))
        return false;
      ++p;
      while (p < s.size() && (wordChar(s[p]) || s[p] == '-'))
        ++p;
      at = p;
    } else {
      return false;
    }
  }
  return true;
}

std::vector<CustomCss::Entry> CustomCss::read(std::string_view input, std::vector<std::string>& problems) {
  std::string text;
  for (std::size_t p = 0; p < input.size();) {
    auto open = input.find("/*", p);
    if (open == std::string_view::npos) {
      text.append(input.substr(p));
      break;
    }
    auto close = input.find("*/", open + 2);
    if (close == std::string_view::npos) {
      text.append(input.substr(p));
      break;
    }
    text.append(input.substr(p, open - p));
    p = close + 2;
  }

  std::vector<Entry> entries;
  std::size_t p = 0;
  while (p < text.size()) {
    auto open = text.find('{', p);
    if (open == std::string::npos) {
      if (!blank(std::string_view(text).substr(p)))
        problems.push_back(quoted(std::string_view(text).substr(p)) +
                           " is not a rule: a rule is a selector and { }.");
      break;
    }
    int depth = 1;
    std::size_t q = open + 1;
    while (q < text.size()) {
      if (text[q] == '{') ++depth;
      if (text[q] == '}' && --depth == 0) break;
      ++q;
    }
    std::string selectorText(base::trimmed(std::string_view(text).substr(p, open - p)));
    std::string body;
    if (q < text.size()) {
      body = text.substr(open + 1, q - open - 1);
      p = q + 1;
    } else {
      body = text.substr(open + 1);
      problems.push_back("A { is never closed.");
      p = text.size();
    }
    if (!selectorText.empty() && selectorText[0] == '@') {
      problems.push_back(shortened(selectorText) + " is passed over: @ rules are not read here.");
      continue;
    }
    if (body.find('{') != std::string::npos) {
      problems.push_back(shortened(selectorText) + " is passed over: rules inside rules are not read here.");
      continue;
    }
    std::vector<std::string> kept;
    for (const auto& part : vendrel::splitTop(selectorText, ',')) {
      std::string trimmed(base::trimmed(part));
      if (trimmed.empty()) continue;
      if (isSelector(trimmed))
        kept.push_back(trimmed);
      else
        problems.push_back(
            quoted(trimmed) +
            " is passed over: the app has no elements to match. Use :root, [data-theme='dark'] or "
            "one of the app's classes.");
    }
    if (kept.empty()) continue;
    for (const auto& declaration : vendrel::splitTop(body, ';')) {
      if (blank(declaration)) continue;
      auto colon = declaration.find(':');
      std::string name(base::trimmed(std::string_view(declaration).substr(0, colon)));
      std::string value;
      if (colon != std::string::npos) {
        value = collapsed(std::string_view(declaration).substr(colon + 1));
        constexpr std::string_view kImportant = "!important";
        if (value.size() >= kImportant.size() &&
            value.compare(value.size() - kImportant.size(), kImportant.size(), kImportant) == 0) {
          value.resize(value.size() - kImportant.size());
          value = std::string(base::trimmed(value));
        }
      }
      if (!isName(name)) {
        problems.push_back(quoted(declaration) +
                           " does nothing here: only variables (--name: value) are read.");
      } else if (!value.empty() && value.find('{') == std::string::npos &&
                 value.find('}') == std::string::npos) {
        for (const auto& selector : kept)
          entries.push_back({selector, name, value});
      } else {
        problems.push_back(name + " has no value.");
      }
    }
  }
  return entries;
}

std::string CustomCss::write(const std::vector<Entry>& entries) {
  std::string out;
  for (const auto& entry : entries) {
    out += kBoost;
    if (!entry.selector.empty() && entry.selector[0] == '.') out += ' ';
    out += entry.selector + " { " + entry.name + ": " + entry.value + "; }\n";
  }
  return out;
}

CustomCssResult CustomCss::check(std::string_view input,
                                 const std::shared_ptr<const vendrel::TokenSheet>& sheet,
                                 const std::vector<vendrel::Attrs>& sets) {
  CustomCssResult result;
  std::string text(input);
  if (base::utf16Length(text) > kMaxChars) {
    result.problems.push_back("Only the first 20000 characters are read.");
    text = cutUtf16(text, kMaxChars);
  }
  auto entries = read(text, result.problems);
  if (entries.size() > kMaxEntries) {
    result.problems.push_back("Only the first 400 declarations are read.");
    entries.resize(kMaxEntries);
  }
  if (entries.empty()) return result;
  Probe probe(sheet, sets);
  std::vector<Entry> accepted;
  if (!probe.broken(entries)) {
    accepted = entries;
  } else {
    for (const auto& entry : entries) {
      accepted.push_back(entry);
      if (auto reason = probe.broken(accepted)) {
        accepted.pop_back();
        result.problems.push_back(entry.name + ": " + entry.value + " is left out: " + *reason);
      }
    }
  }
  result.css = write(accepted);
  result.count = static_cast<int>(accepted.size());
  return result;
}

}  // namespace looks
