#include "vendrel/src/tokens/tokens.h"

#include <algorithm>
#include <cmath>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/css_text.h"
#include "vendrel/src/tokens/line_box.h"

namespace vendrel {

using namespace css_text;

namespace {

std::string dashed(std::string_view name) {
  if (name.substr(0, 2) == "--") return std::string(name);
  return "--" + std::string(name);
}

bool precedesReference(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '-'; }

std::shared_ptr<const VendrelTypography> emptyTypography() {
  static const auto empty = std::make_shared<const VendrelTypography>();
  return empty;
}

bool isGenericFamily(std::string_view name) {
  static const char* const generic[] = {"ui-sans-serif", "ui-monospace", "ui-serif", "system-ui",
                                        "-apple-system", "segoe ui",     "sf mono",  "sfmono-regular",
                                        "menlo",         "sans-serif",   "serif",    "monospace"};
  for (const char* g : generic) {
    if (equalsIgnoringCase(name, g)) return true;
  }
  return false;
}

void copyDeclarations(const TokenRule& rule, std::unordered_map<std::string, std::string>& into) {
  for (const auto& [name, value] : *rule.declarations) into[name] = value;
}

}  // namespace

std::shared_ptr<Tokens> Tokens::root(std::shared_ptr<const TokenSheet> sheet, Attrs attrs, Options options) {
  std::shared_ptr<Tokens> set(new Tokens());
  set->sheet_ = std::move(sheet);
  set->attrs_ = std::move(attrs);
  set->env_ = std::move(options.env);
  set->reducedMotion_ = options.reducedMotion;
  set->css_ = options.css;
  set->typography_ = options.typography ? std::move(options.typography) : emptyTypography();
  static const Classes noClasses;
  for (const TokenRule& rule : set->sheet_->rules()) {
    if (rule.reducedMotion && !set->reducedMotion_) continue;
    bool usable = true;
    for (const TokenCondition& condition : rule.conditions) {
      if (condition.isClass || !condition.holds(set->attrs_, noClasses)) {
        usable = false;
        break;
      }
    }
    if (usable) copyDeclarations(rule, set->own_);
  }
  return set;
}

std::shared_ptr<Tokens> Tokens::child(const Attrs& attrs, const Classes& classes) const {
  std::shared_ptr<Tokens> set(new Tokens());
  set->sheet_ = sheet_;
  set->parent_ = shared_from_this();
  set->attrs_ = attrs_;
  for (const auto& [key, value] : attrs) set->attrs_[key] = value;
  set->classes_ = classes_;
  set->classes_.insert(classes.begin(), classes.end());
  set->env_ = env_;
  set->reducedMotion_ = reducedMotion_;
  set->css_ = css_;
  set->typography_ = typography_;

  auto isNew = [&](const TokenCondition& condition) {
    return condition.isClass ? classes.count(condition.name) > 0 : attrs.count(condition.name) > 0;
  };
  for (const TokenRule& rule : sheet_->rules()) {
    if (rule.reducedMotion && !reducedMotion_) continue;
    bool holds = std::all_of(rule.conditions.begin(), rule.conditions.end(), [&](const TokenCondition& c) {
      return c.holds(set->attrs_, set->classes_);
    });
    if (!holds) continue;
    // The rule must ask for something this scope adds; otherwise an ancestor already applied it.
    bool asksNew = std::any_of(rule.conditions.begin(), rule.conditions.end(),
                               [&](const TokenCondition& c) { return !c.negated && isNew(c); });
    if (!asksNew) continue;
    // The selector's last compound must describe this scope itself.
    if (rule.subject && !std::all_of(rule.subject->begin(), rule.subject->end(), isNew)) continue;
    copyDeclarations(rule, set->own_);
  }
  return set;
}

std::optional<std::string> Tokens::rawOf(const std::string& name, Seen& seen, int depth) const {
  if (auto it = memo_.find(name); it != memo_.end()) return it->second;
  if (depth > kMaxReferenceDepth) return std::nullopt;
  std::optional<std::string> answer;
  if (auto own = own_.find(name); own != own_.end()) {
    seen.push_back(name);
    answer = resolved(own->second, seen, true, depth);
    seen.pop_back();
  } else if (parent_) {
    Seen fresh;
    answer = parent_->rawOf(name, fresh, depth + 1);
  }
  memo_.emplace(name, answer);
  return answer;
}

std::optional<std::string> Tokens::resolved(std::string_view value, Seen& seen, bool strict, int depth) const {
  if (value.find("var(") == std::string_view::npos && value.find("env(") == std::string_view::npos) {
    return std::string(value);
  }
  // Fallbacks nest without a name in between; bound them like chains of names.
  if (depth > kMaxReferenceDepth) return std::nullopt;
  std::string out;
  std::size_t i = 0;
  while (i < value.size()) {
    bool isVar = value.substr(i, 4) == "var(";
    bool isEnv = value.substr(i, 4) == "env(";
    if (!(isVar || isEnv) || (i > 0 && precedesReference(value[i - 1]))) {
      out += value[i++];
      continue;
    }
    // The inside runs to the matching ")"; a reference never closed runs to the end of the value.
    std::size_t start = i + 4, end = start;
    int parens = 1;
    for (; end < value.size(); ++end) {
      if (value[end] == '(') ++parens;
      if (value[end] == ')' && --parens == 0) break;
    }
    std::string_view inner = value.substr(start, end - start);
    i = end < value.size() ? end + 1 : value.size();

    std::size_t comma = std::string_view::npos;
    int depthInside = 0;
    for (std::size_t k = 0; k < inner.size(); ++k) {
      if (inner[k] == '(') ++depthInside;
      if (inner[k] == ')') --depthInside;
      if (inner[k] == ',' && depthInside == 0) {
        comma = k;
        break;
      }
    }
    std::string name(trim(inner.substr(0, comma)));
    std::optional<std::string_view> fallback;
    if (comma != std::string_view::npos) fallback = trim(inner.substr(comma + 1));

    std::optional<std::string> found;
    if (isEnv) {
      if (auto it = env_.find(name); it != env_.end()) found = it->second;
    } else if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
      found = rawOf(name, seen, depth + 1);
    }
    if (!found && fallback) found = resolved(*fallback, seen, strict, depth + 1);
    if (!found) {
      if (strict) return std::nullopt;
      continue;
    }
    out += *found;
    if (out.size() > kMaxResolvedLength) return strict ? std::nullopt : std::optional<std::string>("");
  }
  return out;
}

std::optional<std::string> Tokens::raw(std::string_view name) const {
  Seen seen;
  return rawOf(dashed(name), seen, 0);
}

std::string Tokens::need(std::string_view name) const {
  auto value = raw(name);
  if (!value || value->empty()) throw CssFormatException("no token " + quoted(dashed(name)));
  return *value;
}

template <typename T, typename Make>
T Tokens::cached(std::string_view kind, std::string_view name, Make make) const {
  std::string key(kind);
  key += ' ';
  key += name;
  if (auto it = typed_.find(key); it != typed_.end()) return std::any_cast<const T&>(it->second);
  T value = make();  // a failure is not cached: it fails again next time
  typed_.emplace(std::move(key), value);
  return value;
}

Color Tokens::color(std::string_view name) const {
  return cached<Color>("color", name, [&] { return evalColor(need(name), css_).toColor(); });
}

double Tokens::len(std::string_view name, std::optional<double> em) const {
  auto compute = [&] {
    double r = evalNumber(need(name), em ? css_.withEm(*em) : css_);
    if (name == "vendrel-hairline" || name == "app-line") {
      // A hairline is a whole number of device pixels, never less than one.
      double p = css_.dpr;
      if (r > 0 && p > 0) r = r * p >= 1 ? std::floor(r * p + 1e-6) / p : 1 / p;
    }
    return r;
  };
  if (em) return compute();
  return cached<double>("len", name, compute);
}

double Tokens::space(int step) const { return len("vendrel-space-" + std::to_string(step)); }
double Tokens::radius(std::string_view word) const { return len("vendrel-radius-" + std::string(word)); }
double Tokens::fontSize(std::string_view word) const { return len("vendrel-font-size-" + std::string(word)); }

int Tokens::weight(std::string_view word) const {
  double x = len("vendrel-font-weight-" + std::string(word));
  double index = std::clamp(std::round(x / 100) - 1, 0.0, 8.0);
  return (static_cast<int>(index) + 1) * 100;
}

std::vector<std::string> Tokens::families(std::string_view name) const {
  return cached<std::vector<std::string>>("families", name, [&] {
    std::vector<std::string> out;
    for (std::string piece : splitTop(need(name), ',')) {
      if (!piece.empty() && (piece.front() == '"' || piece.front() == '\'')) piece.erase(0, 1);
      if (!piece.empty() && (piece.back() == '"' || piece.back() == '\'')) piece.pop_back();
      if (!isGenericFamily(piece)) out.push_back(std::move(piece));
    }
    return out;
  });
}

Curve Tokens::curve(std::string_view name) const {
  return cached<Curve>("curve", name, [&] { return evalCurve(need(name)); });
}

Duration Tokens::duration(std::string_view name) const {
  return cached<Duration>("duration", name, [&] { return evalDuration(need(name)); });
}

Transition Tokens::transition(std::string_view name) const {
  return cached<Transition>("transition", name, [&] { return evalTransition(need(name)); });
}

std::vector<CssShadow> Tokens::cssShadows(std::string_view name) const {
  return cached<std::vector<CssShadow>>("shadows", name, [&] { return evalShadows(need(name), css_); });
}

std::vector<BoxShadow> Tokens::shadow(std::string_view name) const {
  return cached<std::vector<BoxShadow>>("shadow", name,
                                        [&] { return outerShadows(evalShadows(need(name), css_)); });
}

std::optional<LinearGradient> Tokens::gradient(std::string_view name) const {
  auto gradient = evalGradient(need(name), css_);
  if (!gradient) return std::nullopt;
  return gradient->toGradient();
}

std::optional<std::vector<TextShadow>> Tokens::textShadows() const {
  using Result = std::optional<std::vector<TextShadow>>;
  return cached<Result>("text-shadow", "", [&]() -> Result {
    auto value = raw("vendrel-text-shadow");
    if (!value) return std::nullopt;
    std::string_view text = trim(*value);
    if (text.empty() || equalsIgnoringCase(text, "none")) return std::nullopt;
    std::vector<TextShadow> shadows;
    for (const CssShadow& layer : evalShadows(text, css_)) {
      shadows.push_back({layer.color, layer.dx, layer.dy, CssShadow::blurRadiusOf(layer.blur)});
    }
    return shadows;
  });
}

std::string Tokens::resolve(std::string_view value) const {
  Seen seen;
  return resolved(value, seen, false, 0).value_or("");
}

Color Tokens::colorOf(std::string_view value, std::optional<Color> current) const {
  if (current) return evalColor(resolve(value), css_, Oklch::fromColor(*current)).toColor();
  std::string key(value);
  if (auto it = colors_.find(key); it != colors_.end()) return it->second;
  Color color = evalColor(resolve(value), css_).toColor();
  if (colors_.size() >= kValueCacheLimit) colors_.clear();
  colors_.emplace(std::move(key), color);
  return color;
}

double Tokens::lenOf(std::string_view value) const {
  std::string key(value);
  if (auto it = lengths_.find(key); it != lengths_.end()) return it->second;
  double length = evalNumber(resolve(value), css_);
  if (lengths_.size() >= kValueCacheLimit) lengths_.clear();
  lengths_.emplace(std::move(key), length);
  return length;
}

std::vector<BoxShadow> Tokens::shadowOf(std::string_view value) const {
  return outerShadows(evalShadows(resolve(value), css_));
}

TextStyle Tokens::textAt(double size, const TextOptions& options) const {
  TextStyle style;
  std::vector<std::string> names = families(options.mono ? "vendrel-font-mono" : "vendrel-font-sans");
  if (!names.empty()) style.family = names.front();
  std::vector<std::string> fallbacks(names.size() > 1 ? names.begin() + 1 : names.end(), names.end());
  for (const std::string& name : names) {
    if (auto it = typography_->fallbacks.find(name); it != typography_->fallbacks.end()) {
      fallbacks.insert(fallbacks.end(), it->second.begin(), it->second.end());
    }
  }
  if (!fallbacks.empty()) style.fallbacks = std::move(fallbacks);
  if (!options.mono && !typography_->features.empty()) style.features = typography_->features;

  style.weight = weight(options.weight);
  style.variations.push_back({"wght", len("vendrel-font-weight-" + options.weight)});
  if (!options.mono) style.variations.push_back({"opsz", size});

  Color color = options.color ? *options.color : this->color("vendrel-text");
  style.color = color;
  // Text shadows lift light text off busy backgrounds; on dark text they only smear.
  if (auto shadows = textShadows(); shadows && color.luminance() >= 0.18) style.shadows = std::move(shadows);

  style.inherit = options.inherit;
  style.fontSize = size;
  style.letterSpacing = options.tracking;
  style.height = options.height;
  if (!style.height && size > 0) {
    if (auto line = normalLineHeight(style, css_.textDpr)) style.height = *line / size;
  }
  return style;
}

TextStyle Tokens::text(std::string_view word, std::optional<Color> color, std::string_view weight) const {
  std::string w(word);
  double size = fontSize(w);
  TextOptions options;
  options.color = color;
  options.height = len("vendrel-leading-" + w);
  options.tracking = len("vendrel-tracking-" + w, size);
  options.inherit = true;
  options.weight = std::string(weight);
  return textAt(size, options);
}

}  // namespace vendrel
