#pragma once

// Shared pieces of the component tests: a root set from the kit's own sheet and a themed tree.

#include <memory>

#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"
#include "vendrel/src/tokens/app_sheet.h"

namespace vendrel::testing {

inline std::shared_ptr<const TokenSheet> appSheet() {
  static auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(appTokenSheetText()));
  return sheet;
}

inline std::shared_ptr<const VendrelTypography> plainTypography() {
  static auto typography = std::make_shared<const VendrelTypography>();
  return typography;
}

inline ui::Child themed(ui::Child child, Attrs attrs = {}) {
  return std::make_shared<VendrelTheme>(std::nullopt, appSheet(), std::move(attrs), plainTypography(), std::move(child));
}

// Reads the token set of its place into a slot on every build.
class TokensProbe : public ui::StatelessComponent {
 public:
  explicit TokensProbe(std::shared_ptr<const Tokens>* slot, ui::Child child = nullptr) : slot(slot), child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override {
    *slot = VendrelTheme::maybeOf(context);
    return child ? child : std::make_shared<ui::SizedBox>(10.0, 10.0);
  }
  std::shared_ptr<const Tokens>* slot;
  ui::Child child;
};

}  // namespace vendrel::testing
