#pragma once

#include <functional>
#include <memory>

#include "engine/ui/component.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

// The token set of the outermost theme above a place: floating layers read it, so the token overrides
// around the component that opened them do not change their look.
std::shared_ptr<const Tokens> rootTokensAt(ui::BuildContext& context);

// Publishes the root token set to what its builder makes.
class VendrelRootScope : public ui::StatelessComponent {
 public:
  explicit VendrelRootScope(std::function<ui::Child(ui::BuildContext&)> builder)
      : builder(std::move(builder)) {}
  ui::Child build(ui::BuildContext& context) const override;
  std::function<ui::Child(ui::BuildContext&)> builder;
};

}  // namespace vendrel
