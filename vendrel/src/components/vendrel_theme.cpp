#include "vendrel/src/components/vendrel_theme.h"

#include <cmath>
#include <stdexcept>

#include "engine/ui/element.h"
#include "engine/ui/media.h"
#include "engine/ui/ui_root.h"

namespace vendrel {
namespace {

std::string insetValue(double padding) {
  long n = padding > 0 ? static_cast<long>(std::ceil(padding - 1e-6)) : 0;
  if (n < 0) n = 0;
  return std::to_string(n) + "px";
}

// Everything a root set is built from; equal inputs keep the set. The size-free form leaves the window
// size out, so a pure resize can be told apart.
struct ThemeInputs {
  const TokenSheet* sheet = nullptr;
  Attrs attrs;
  std::map<std::string, std::string> env;
  CssContext css;
  bool reducedMotion = false;
  const VendrelTypography* typography = nullptr;
  bool operator==(const ThemeInputs&) const = default;

  ThemeInputs sizeFree() const {
    ThemeInputs copy = *this;
    copy.css = CssContext{};
    copy.css.dpr = css.dpr;
    return copy;
  }
};

class ThemeState : public ui::State<VendrelTheme> {
 public:
  void dispose() override { timer_.cancel(); }

  ui::Child build(ui::BuildContext& context) override {
    const VendrelTheme& c = component();
    const ui::MediaData& media = ui::MediaData::of(context);
    ThemeInputs in;
    in.sheet = c.sheet.get();
    in.attrs = c.attrs;
    if (!in.attrs.count("theme")) in.attrs["theme"] = media.brightness == ui::Brightness::dark ? "dark" : "light";
    in.env = safeAreaEnv(media.padding.top, media.padding.bottom, media.padding.left, media.padding.right);
    in.css.rem = 16;
    in.css.em = 16;
    in.css.vw = media.size.width;
    in.css.vh = media.size.height;
    in.css.dpr = media.devicePixelRatio;
    in.css.textDpr = media.devicePixelRatio;
    in.reducedMotion = media.reduceMotion;
    in.typography = c.typography.get();
    ThemeInputs sizeFree = in.sizeFree();

    if (tokens_ && !(in == key_) && c.resizeSettle && sizeFreeKey_ && sizeFree == *sizeFreeKey_) {
      // Only the window size changed: keep the set until the size has settled.
      if (!pending_ || !(*pending_ == in)) {
        pending_ = in;
        timer_.cancel();
        std::weak_ptr<int> alive = life();
        timer_.start(root().scheduler(), *c.resizeSettle, [this, alive] {
          if (alive.expired()) return;
          pending_.reset();
          if (!mounted()) return;
          sizeFreeKey_.reset();
          setState();
        });
      }
    } else if (!tokens_ || !(in == key_)) {
      timer_.cancel();
      pending_.reset();
      key_ = in;
      sizeFreeKey_ = sizeFree;
      Tokens::Options options;
      options.css = in.css;
      options.env = in.env;
      options.reducedMotion = in.reducedMotion;
      options.typography = c.typography;
      tokens_ = Tokens::root(c.sheet, in.attrs, options);
    }
    return std::make_shared<TokensScope>(tokens_, c.child);
  }

 private:
  std::shared_ptr<const Tokens> tokens_;
  ThemeInputs key_;
  std::optional<ThemeInputs> sizeFreeKey_;
  std::optional<ThemeInputs> pending_;
  ui::Timer timer_;
};

class ScopeState : public ui::State<VendrelScope> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const Tokens& parent = VendrelTheme::of(context);
    const VendrelScope& c = component();
    // Sets and maps compare without regard to the order they were written in.
    if (&parent != parent_ || !set_ || c.classes != classes_ || c.attrs != attrs_) {
      parent_ = &parent;
      classes_ = c.classes;
      attrs_ = c.attrs;
      set_ = parent.child(c.attrs, c.classes);
      parentHold_ = parent.shared_from_this();
    }
    return std::make_shared<TokensScope>(set_, c.child);
  }

 private:
  const Tokens* parent_ = nullptr;
  std::shared_ptr<const Tokens> parentHold_;
  Classes classes_;
  Attrs attrs_;
  std::shared_ptr<const Tokens> set_;
};

}  // namespace

std::map<std::string, std::string> safeAreaEnv(double top, double bottom, double left, double right) {
  return {{"safe-area-inset-top", insetValue(top)},
          {"safe-area-inset-bottom", insetValue(bottom)},
          {"safe-area-inset-left", insetValue(left)},
          {"safe-area-inset-right", insetValue(right)}};
}

std::unique_ptr<ui::StateBase> VendrelTheme::createState() const { return std::make_unique<ThemeState>(); }
std::unique_ptr<ui::StateBase> VendrelScope::createState() const { return std::make_unique<ScopeState>(); }

const Tokens& VendrelTheme::of(ui::BuildContext& context) {
  const TokensScope* scope = context.dependOn<TokensScope>();
  if (!scope) throw std::logic_error("VendrelTheme.of() called with a context that has no VendrelTheme above it");
  return *scope->tokens;
}

std::shared_ptr<const Tokens> VendrelTheme::maybeOf(ui::BuildContext& context) {
  const TokensScope* scope = context.dependOn<TokensScope>();
  return scope ? scope->tokens : nullptr;
}

const VendrelOverrides* VendrelOverrides::maybeOf(ui::BuildContext& context) {
  return context.dependOn<VendrelOverrides>();
}

}  // namespace vendrel
