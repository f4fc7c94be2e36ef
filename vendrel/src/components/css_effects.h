#pragma once

#include <string_view>
#include <vector>

#include "engine/ui/layout.h"
#include "vendrel/src/tokens/css_shadow.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

// A shadow value text with its var() references resolved in the token set, read as shadow layers.
std::vector<CssShadow> cssShadowsOf(const Tokens& tokens, std::string_view value);

// The outer layers around a rounded box, clipped so nothing shows under the box itself.
class VendrelOuterShadows : public ui::StatelessComponent {
 public:
  VendrelOuterShadows(std::vector<CssShadow> shadows, double radius, ui::Child child)
      : shadows(std::move(shadows)), radius(radius), child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override;
  std::vector<CssShadow> shadows;
  double radius;
  ui::Child child;
};

// The inset layers inside a rounded box, under the child.
class VendrelInsetShadows : public ui::StatelessComponent {
 public:
  VendrelInsetShadows(std::vector<CssShadow> shadows, double radius, ui::Child child = nullptr)
      : shadows(std::move(shadows)), radius(radius), child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override;
  std::vector<CssShadow> shadows;
  double radius;
  ui::Child child;
};

// Frosted glass: what lies behind the box blurred and saturated, under the child.
class VendrelBackdrop : public ui::StatelessComponent {
 public:
  VendrelBackdrop(double radius, bool enabled, ui::Child child)
      : radius(radius), enabled(enabled), child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override;
  double radius;
  bool enabled;
  ui::Child child;
};

// The painters, open to the components that draw surfaces of their own.
void paintOuterShadows(ui::Canvas& canvas, ui::Size size, double radius, const std::vector<BoxShadow>& layers);
void paintInsetShadows(ui::Canvas& canvas, ui::Size size, double radius, const std::vector<CssShadow>& layers);
// Fills a path in a colour through a Gaussian mask of the given deviation (0: a hard edge).
void fillBlurred(ui::Canvas& canvas, const ui::Path& path, const ui::Color& color, double sigma);

}  // namespace vendrel
