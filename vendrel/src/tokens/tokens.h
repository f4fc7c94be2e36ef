#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vendrel/src/tokens/css_context.h"
#include "vendrel/src/tokens/css_values.h"
#include "vendrel/src/tokens/text_style.h"
#include "vendrel/src/tokens/token_sheet.h"

namespace vendrel {

// A duration and a curve: what the components' motion presets hand to their animations.
struct MotionTiming {
  Duration duration{0};
  Curve curve;
  bool operator==(const MotionTiming&) const = default;
};

struct TextOptions {
  std::optional<Color> color;
  std::optional<double> height;
  bool inherit = false;
  bool mono = false;
  double tracking = 0;
  std::string weight = "regular";
};

// The resolved token set of one scope: finds the declaration that applies here (own or an ancestor's),
// resolves var() and env(), evaluates it and caches the typed result. Immutable apart from its caches;
// used on the UI thread only. Lookups by name throw CssFormatException "no token ..." for a missing name.
class Tokens : public std::enable_shared_from_this<Tokens> {
 public:
  static constexpr std::size_t kValueCacheLimit = 2048;
  // Reference chains and resolved texts come from user CSS; beyond these a reference counts as missing.
  static constexpr int kMaxReferenceDepth = 64;
  static constexpr std::size_t kMaxResolvedLength = 64 * 1024;

  struct Options {
    CssContext css;
    std::map<std::string, std::string> env;
    bool reducedMotion = false;
    std::shared_ptr<const VendrelTypography> typography;
  };

  static std::shared_ptr<Tokens> root(std::shared_ptr<const TokenSheet> sheet, Attrs attrs, Options options);
  static std::shared_ptr<Tokens> root(std::shared_ptr<const TokenSheet> sheet, Attrs attrs) {
    return root(std::move(sheet), std::move(attrs), Options{});
  }
  std::shared_ptr<Tokens> child(const Attrs& attrs = {}, const Classes& classes = {}) const;

  const Attrs& attrs() const { return attrs_; }
  const Classes& classes() const { return classes_; }
  const std::map<std::string, std::string>& env() const { return env_; }
  bool reducedMotion() const { return reducedMotion_; }
  const CssContext& css() const { return css_; }
  const VendrelTypography& typography() const { return *typography_; }
  const std::shared_ptr<const TokenSheet>& sheet() const { return sheet_; }
  const std::shared_ptr<const Tokens>& parent() const { return parent_; }

  std::optional<std::string> raw(std::string_view name) const;
  Color color(std::string_view name) const;
  double len(std::string_view name, std::optional<double> em = std::nullopt) const;
  double space(int step) const;
  double radius(std::string_view word) const;
  double fontSize(std::string_view word) const;
  int weight(std::string_view word) const;
  std::vector<std::string> families(std::string_view name) const;
  Curve curve(std::string_view name) const;
  Duration duration(std::string_view name) const;
  Transition transition(std::string_view name) const;
  std::vector<CssShadow> cssShadows(std::string_view name) const;
  std::vector<BoxShadow> shadow(std::string_view name) const;
  std::optional<LinearGradient> gradient(std::string_view name) const;
  std::optional<std::vector<TextShadow>> textShadows() const;

  std::string resolve(std::string_view value) const;
  Color colorOf(std::string_view value, std::optional<Color> current = std::nullopt) const;
  double lenOf(std::string_view value) const;
  std::vector<BoxShadow> shadowOf(std::string_view value) const;

  // How many texts the bounded value caches hold now.
  std::size_t lengthCacheSize() const { return lengths_.size(); }
  std::size_t colorCacheSize() const { return colors_.size(); }

  TextStyle textAt(double size, const TextOptions& options = {}) const;
  TextStyle text(std::string_view word, std::optional<Color> color = std::nullopt,
                 std::string_view weight = "regular") const;

 private:
  using Seen = std::vector<std::string>;

  Tokens() = default;

  std::optional<std::string> rawOf(const std::string& name, Seen& seen, int depth) const;
  std::optional<std::string> resolved(std::string_view value, Seen& seen, bool strict, int depth) const;
  std::string need(std::string_view name) const;

  template <typename T, typename Make>
  T cached(std::string_view kind, std::string_view name, Make make) const;

  std::shared_ptr<const TokenSheet> sheet_;
  std::shared_ptr<const Tokens> parent_;
  Attrs attrs_;
  Classes classes_;
  std::map<std::string, std::string> env_;
  bool reducedMotion_ = false;
  CssContext css_;
  std::shared_ptr<const VendrelTypography> typography_;
  std::unordered_map<std::string, std::string> own_;

  mutable std::unordered_map<std::string, std::optional<std::string>> memo_;
  mutable std::unordered_map<std::string, std::any> typed_;
  mutable std::unordered_map<std::string, double> lengths_;
  mutable std::unordered_map<std::string, Color> colors_;
};

}  // namespace vendrel
