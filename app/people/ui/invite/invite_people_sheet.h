#pragma once

#include <functional>
#include <string>

#include "app/people/ui/invite/invite_target.h"
#include "engine/ui/component.h"

namespace people {

// Starts a message with the target's invite words.
using InviteCompose = std::function<void(const std::string& words)>;

// The sheet that invites people into a circle or a space: quick ways at the top, a searchable list of
// friends and phone contacts, and Send at the foot (with a question first when texts are among them).
class InvitePeopleSheet : public engine::ui::StatefulComponent {
 public:
  InvitePeopleSheet(InviteTarget target, InviteCompose compose, std::function<void()> close)
      : target(std::move(target)), compose(std::move(compose)), close(std::move(close)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  InviteTarget target;
  InviteCompose compose;
  std::function<void()> close;
};

void showInvitePeople(engine::ui::BuildContext& context, InviteTarget target, InviteCompose compose);

// Inside the shell a new conversation with the words in its composer; elsewhere the platform's share,
// with `subject`.
InviteCompose composeInvite(engine::ui::BuildContext& context, std::string subject);

}  // namespace people
