#pragma once

#include <memory>
#include <string>

#include "app/people/ui/group_drawer/group_network.h"
#include "engine/ui/component.h"

namespace people {

// One group chat of an outside network, changed as far as the network and the user's rights there allow:
// details, members and admins, "who can" rules, the invite link, leaving. Each change is one
// `GroupChange`; the network answers with the group's new details.
class GroupDrawer : public engine::ui::StatefulComponent {
 public:
  GroupDrawer(std::shared_ptr<GroupNetwork> network, std::string chatId, std::function<void()> close)
      : network(std::move(network)), chatId(std::move(chatId)), close(std::move(close)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<GroupNetwork> network;
  std::string chatId;
  std::function<void()> close;
};

void showGroupDrawer(engine::ui::BuildContext& context, std::shared_ptr<GroupNetwork> network,
                     std::string chatId);

}  // namespace people
