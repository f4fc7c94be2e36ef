#pragma once

#include <functional>
#include <string>

#include "engine/ui/component.h"
#include "vendrel/src/tokens/tokens.h"

namespace core {

// The panel at the end edge that lists a circle's members, with "Add people" and "Close" in its head.
// Circles are not in the app yet, so no circle is ever open and the shell never shows it; the member
// list comes from `membersList`, empty until circles give one.
class CircleMembersAside : public engine::ui::StatelessComponent {
 public:
  CircleMembersAside(std::string seed, std::function<void()> onClose, std::function<void()> onAddPeople)
      : seed(std::move(seed)), onClose(std::move(onClose)), onAddPeople(std::move(onAddPeople)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  // Its width while the user has chosen none: 17rem.
  static double widthOf(const vendrel::Tokens& tokens);
  using MembersList = std::function<engine::ui::Child(engine::ui::BuildContext&, const std::string& seed)>;
  static MembersList& membersList();

  std::string seed;
  std::function<void()> onClose;
  std::function<void()> onAddPeople;
};

}  // namespace core
