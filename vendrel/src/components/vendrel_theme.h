#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/scheduler.h"
#include "engine/ui/text.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

// Publishes one token set to a subtree; dependents rebuild only when it is another set.
class TokensScope : public ui::InheritedComponent {
 public:
  TokensScope(std::shared_ptr<const Tokens> tokens, ui::Child child)
      : InheritedComponent(std::move(child)), tokens(std::move(tokens)) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const TokensScope&>(old).tokens != tokens;
  }
  std::shared_ptr<const Tokens> tokens;
};

// Turns a sheet, theme attributes and the window's media data into the root token set of its subtree.
class VendrelTheme : public ui::StatefulComponent {
 public:
  VendrelTheme(std::optional<ui::Micros> resizeSettle, std::shared_ptr<const TokenSheet> sheet, Attrs attrs,
               std::shared_ptr<const VendrelTypography> typography, ui::Child child)
      : resizeSettle(resizeSettle), sheet(std::move(sheet)), attrs(std::move(attrs)),
        typography(std::move(typography)), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  // The set of the nearest scope above; the caller rebuilds when it changes. of() throws without one.
  static const Tokens& of(ui::BuildContext& context);
  static std::shared_ptr<const Tokens> maybeOf(ui::BuildContext& context);

  std::optional<ui::Micros> resizeSettle;
  std::shared_ptr<const TokenSheet> sheet;
  Attrs attrs;
  std::shared_ptr<const VendrelTypography> typography;
  ui::Child child;
};

// A subtree whose set adds classes and attributes to the one above it.
class VendrelScope : public ui::StatefulComponent {
 public:
  VendrelScope(Classes classes, Attrs attrs, ui::Child child)
      : classes(std::move(classes)), attrs(std::move(attrs)), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  Classes classes;
  Attrs attrs;
  ui::Child child;
};

// What a segmented control tells its segment painter.
struct SegmentLook {
  std::string label;  // the label's text, when it is a text
  bool selected = false;
  bool hovered = false;
  bool focused = false;
  bool pressed = false;
  ui::Child labelElement;  // the label as given, in textStyle
  ui::TextStyle textStyle;
  double padding = 0;  // on each side of the label
};

// Lets the app replace a few drawing decisions of the kit's controls.
class VendrelOverrides : public ui::InheritedComponent {
 public:
  using PaperHook = std::function<std::optional<Color>(const Tokens&)>;
  using AccentHook = std::function<Color(const Tokens&)>;
  using ShadowsHook = std::function<std::vector<BoxShadow>(const Tokens&)>;
  using SegmentHook = std::function<ui::Child(ui::BuildContext&, const SegmentLook&)>;

  VendrelOverrides(PaperHook paper, AccentHook onAccent, ShadowsHook thumbShadows, SegmentHook segment, ui::Child child)
      : InheritedComponent(std::move(child)), paper(std::move(paper)), onAccent(std::move(onAccent)),
        thumbShadows(std::move(thumbShadows)), segment(std::move(segment)) {}
  // Hooks are functions, which cannot be compared: a new overrides component always notifies.
  bool updateShouldNotify(const InheritedComponent&) const override { return true; }
  static const VendrelOverrides* maybeOf(ui::BuildContext& context);

  PaperHook paper;
  AccentHook onAccent;
  ShadowsHook thumbShadows;
  SegmentHook segment;
};

// The four environment values of the view padding, each rounded up to whole pixels.
std::map<std::string, std::string> safeAreaEnv(double top, double bottom, double left, double right);

}  // namespace vendrel
