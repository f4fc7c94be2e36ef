#pragma once

#include "engine/ui/component.h"
#include "engine/ui/element.h"

namespace vendrel {

namespace ui = engine::ui;

// The reading direction of a subtree; left to right where none is given.
class VendrelDirectionality : public ui::InheritedComponent {
 public:
  VendrelDirectionality(bool rightToLeft, ui::Child child) : InheritedComponent(std::move(child)), rightToLeft(rightToLeft) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const VendrelDirectionality&>(old).rightToLeft != rightToLeft;
  }
  bool rightToLeft;

  static bool isRightToLeft(ui::BuildContext& context) {
    auto* d = context.dependOn<VendrelDirectionality>();
    return d && d->rightToLeft;
  }
  static bool readRightToLeft(const ui::Element& element) {
    auto* d = element.read<VendrelDirectionality>();
    return d && d->rightToLeft;
  }
};

// Calls a function to build its child in its own place in the tree.
class BuildHere : public ui::StatelessComponent {
 public:
  explicit BuildHere(std::function<ui::Child(ui::BuildContext&)> fn) : fn(std::move(fn)) {}
  ui::Child build(ui::BuildContext& context) const override { return fn(context); }
  std::function<ui::Child(ui::BuildContext&)> fn;
};

}  // namespace vendrel
