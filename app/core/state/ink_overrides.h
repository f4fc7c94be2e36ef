#pragma once

#include <functional>

#include "engine/ui/component.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace core {

// Whether the token set asks for bevelled chrome ("app-chrome-style" is "bevel").
bool isBevelChrome(const vendrel::Tokens& tokens);

// How a segmented control looks in bevelled chrome; none until the retro chrome exists, and then the
// controls keep their own look.
using RetroSegmentBuilder =
    std::function<engine::ui::Child(engine::ui::BuildContext&, const vendrel::SegmentLook&)>;
void setRetroSegmentBuilder(RetroSegmentBuilder builder);

// The app's choices for a few of the kit's drawing decisions: paper and on-accent colours from the app's
// tokens, no thumb shadows, and retro segments under bevelled chrome.
class InkOverrides : public engine::ui::StatelessComponent {
 public:
  explicit InkOverrides(engine::ui::Child child) : child(std::move(child)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  engine::ui::Child child;
};

}  // namespace core
