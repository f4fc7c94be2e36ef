#pragma once

#include "engine/ui/component.h"

namespace vendrel {

namespace ui = engine::ui;

enum class VendrelPillTone { neutral, accent, success, warning, danger };
enum class VendrelPillVariant { soft, solid, outline };
enum class VendrelPillSize { sm, md };

// A short label in a stadium chip, coloured by tone ("New", "Accepted", "Declined").
class VendrelPill : public ui::StatelessComponent {
 public:
  VendrelPill(VendrelPillTone tone, VendrelPillVariant variant, ui::Child label)
      : tone(tone), variant(variant), label(std::move(label)) {}
  ui::Child build(ui::BuildContext& context) const override;

  struct Colors {
    const char* fill;    // null: none
    const char* border;  // null: transparent
    const char* text;
  };
  // The token names a tone and variant paint with.
  static Colors colorsOf(VendrelPillTone tone, VendrelPillVariant variant);

  VendrelPillTone tone;
  VendrelPillVariant variant;
  VendrelPillSize size = VendrelPillSize::sm;  // every size looks the same
  ui::Child label;
};

}  // namespace vendrel
