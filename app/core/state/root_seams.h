#pragma once

#include <functional>
#include <memory>

#include "engine/ui/component.h"
#include "engine/ui/key.h"
#include "vendrel/src/tokens/token_sheet.h"

namespace core {

class AppState;

// What the app's root puts around every screen on behalf of other parts of the app: the look's token
// sheet, the gates that can cover the app, and the call frames. A part that does not exist yet leaves its
// entry empty, and the root then shows the screens as they are: the kit's own sheet, no gate, no call.
struct RootSeams {
  using Wrap = std::function<engine::ui::Child(engine::ui::Child)>;
  using WrapWithNavigator = std::function<engine::ui::Child(const engine::ui::GlobalKey&, engine::ui::Child)>;

  // The token sheet in force for the settings (the look's accent sheets).
  std::function<std::shared_ptr<const vendrel::TokenSheet>(const AppState&)> sheet;
  Wrap requiredVersionGate;  // covers the app while a relay asks for a newer version
  Wrap appLockGate;          // covers the app while it is locked
  WrapWithNavigator performanceUnder;
  WrapWithNavigator callNotes;  // the moved-call and remote-call notes
  Wrap callPipFrame;            // hosts a call's picture-in-picture frame around the navigator
};

RootSeams& rootSeams();

// The kit's own token sheet, parsed once.
std::shared_ptr<const vendrel::TokenSheet> kitSheet();

}  // namespace core
