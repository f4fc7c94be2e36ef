#pragma once

#include <string>

#include "engine/ui/component.h"

namespace people {

// The own add-me link on the profile screen: copy it, share it, show it as a QR code. For a user with a
// username only (the caller leaves it out otherwise).
class AddMeSection : public engine::ui::StatelessComponent {
 public:
  explicit AddMeSection(std::string username) : username(std::move(username)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::string username;
};

// The whole own link, made from the account id and the relay the user's links carry.
std::string ownAddMeLink(const std::string& username);

// A sheet with the own link as a QR code, the username and how to use it.
void showAddMeCode(engine::ui::BuildContext& context, const std::string& username);

}  // namespace people
