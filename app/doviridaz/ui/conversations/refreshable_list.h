#pragma once

// Pull to refresh around the conversation list: pulling the list down past its top by more than 60 pixels,
// or turning the wheel up against the top, arms it, and the refresh runs once when the pull or the scroll
// ends. The list itself still gets every pointer and wheel event.

#include <functional>

#include "base/clock.h"
#include "engine/ui/component.h"
#include "engine/ui/lazy_list.h"

namespace doviridaz {

// The pull's rule, apart from any pointer.
class PullRefresh {
 public:
  static constexpr double kPull = 60;
  explicit PullRefresh(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
  // The list went past its top by `delta` (negative) while at `position`.
  void overscroll(double delta, double position);
  // The list (or the pull) stands at `position`, negative past the top.
  void update(double position);
  void end();
  bool armed() const { return armed_; }

 private:
  std::function<void()> refresh_;
  bool armed_ = false;
};

class RefreshableList : public engine::ui::StatefulComponent {
 public:
  RefreshableList(engine::ui::ListController& controller, engine::ui::Child list,
                  std::function<void()> refresh)
      : controller(&controller), list(std::move(list)), refresh(std::move(refresh)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  engine::ui::ListController* controller;
  engine::ui::Child list;
  std::function<void()> refresh;
};

}  // namespace doviridaz
