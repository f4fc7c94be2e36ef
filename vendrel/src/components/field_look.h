#pragma once

#include "engine/ui/geometry.h"

namespace vendrel {

namespace ui = engine::ui;

// What a field's look depends on. The fourth flag is kept for looks of invalid input; the core leaves it
// false.
struct FieldStatus {
  bool hovered = false;
  bool focused = false;
  bool disabled = false;
  bool invalid = false;
  bool operator==(const FieldStatus&) const = default;
};

// How a field's box is painted in one status.
struct FieldLook {
  ui::Color fill, border, ring;
  double ringWidth = 0;
  ui::Color inset, underlay, underlayInset;
  bool glass = false;
  bool operator==(const FieldLook&) const = default;

  // Colours blend in their own hue (a transparent end takes the other's colour); the underlay and the
  // glass flag are taken from b.
  static FieldLook lerp(const FieldLook& a, const FieldLook& b, double t);
  static ui::Color between(ui::Color x, ui::Color y, double t);
};

}  // namespace vendrel
