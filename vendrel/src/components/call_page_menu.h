#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"

namespace vendrel {

namespace ui = engine::ui;

// One extra action of a call in a space: the call's own (screen sharing, pop-out) or a plugin's.
struct SpaceExtra {
  std::string icon;
  std::string label;
  std::optional<std::string> subtitle;
  std::function<void(ui::BuildContext&)> action;
  bool own = false;
};

// A call in a space as its "more" menu sees it. Invite and settings are absent when the user may not
// invite or the call has no room.
class SpaceCall {
 public:
  virtual ~SpaceCall() = default;
  virtual std::function<void(ui::BuildContext&)> invite() const = 0;
  virtual std::function<void(ui::BuildContext&)> devices() const = 0;
  virtual std::function<void(ui::BuildContext&)> settings() const = 0;
  virtual void leave() = 0;
  virtual std::vector<SpaceExtra> extras() const = 0;
};

// One row of the menu: none as action dims it and takes no press.
struct CallMenuItem {
  std::string icon, title, subtitle;
  std::function<void(ui::BuildContext&)> action;
  bool danger = false;
  bool dividerAbove = false;
};

// The "more" menu of the voice panel of a call in a space: invite, devices, settings, the call's extras
// and leave. Every action closes the menu first.
class CallPageMenu : public ui::StatelessComponent {
 public:
  CallPageMenu(std::shared_ptr<SpaceCall> call, std::function<void()> close)
      : call(std::move(call)), close(std::move(close)) {}
  ui::Child build(ui::BuildContext& context) const override;
  static std::vector<CallMenuItem> itemsOf(SpaceCall& call);
  static constexpr double kWidth = 270;
  std::shared_ptr<SpaceCall> call;
  std::function<void()> close;
};

}  // namespace vendrel
