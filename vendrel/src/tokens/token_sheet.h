#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendrel {

using Attrs = std::map<std::string, std::string>;
using Classes = std::set<std::string>;

// Custom properties of one block, in the order first declared; names keep their leading "--".
using Declarations = std::vector<std::pair<std::string, std::string>>;

// One test of a selector: a "data-" attribute (name without the prefix, optional value) or a class.
struct TokenCondition {
  std::string name;
  std::optional<std::string> value;
  bool negated = false;
  bool isClass = false;

  bool operator==(const TokenCondition&) const = default;
  bool holds(const Attrs& attrs, const Classes& classes) const;
};

struct TokenRule {
  std::vector<TokenCondition> conditions;
  // The positive tests of the selector's last compound; none for rules made by other code.
  std::optional<std::vector<TokenCondition>> subject;
  std::shared_ptr<const Declarations> declarations;
  int specificity = 0;
  int order = 0;
  bool reducedMotion = false;
};

// The parsed form of token style sheets: rules in the order a token set applies them.
// Sheets are outside input (user CSS, shared look files): a text longer than kMaxSheetLength adds no rules,
// and media blocks nested deeper than kMaxSheetNesting are skipped.
class TokenSheet {
 public:
  static constexpr std::size_t kMaxSheetLength = 2 * 1024 * 1024;
  static constexpr int kMaxSheetNesting = 8;

  TokenSheet() = default;
  explicit TokenSheet(std::vector<TokenRule> rules) : rules_(std::move(rules)) {}

  static TokenSheet parse(std::string_view text);
  static TokenSheet parseAll(const std::vector<std::string_view>& texts);

  const std::vector<TokenRule>& rules() const { return rules_; }

  // Adds rules after the existing ones, numbering their order on, and sorts again as parseAll does.
  void append(std::vector<TokenRule> rules);

  // Specificity first, then order.
  static void sortRules(std::vector<TokenRule>& rules);

 private:
  std::vector<TokenRule> rules_;
};

}  // namespace vendrel
