#pragma once

#include <memory>

#include "engine/ui/component.h"

namespace core {

class AppState;

// Hands the one AppState down the screen tree and rebuilds what reads it on every settings change.
class AppScope : public engine::ui::StatefulComponent {
 public:
  AppScope(AppState& state, engine::ui::Child child) : state(&state), child(std::move(child)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  AppState* state;
  engine::ui::Child child;
};

// What AppScope places in the tree: the settings and a token made anew on each change, so that every
// change reaches every reader whatever key changed.
class AppScopeData : public engine::ui::InheritedComponent {
 public:
  AppScopeData(AppState* state, std::shared_ptr<const int> token, engine::ui::Child child)
      : InheritedComponent(std::move(child)), state(state), token(std::move(token)) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const AppScopeData&>(old).token != token;
  }
  AppState* state;
  std::shared_ptr<const int> token;
};

}  // namespace core
