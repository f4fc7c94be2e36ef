#pragma once

// The conversation list page: the main list beside the content pane, or the archive. It draws the model's
// rows in the framework's lazy list, so only rows near the viewport are built, and a row whose record is
// unchanged keeps its built view across rebuilds.

#include <optional>

#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/doviridaz/ui/conversations/list_neighbours.h"
#include "engine/ui/component.h"

namespace doviridaz {

class ConversationListModel;

class ConversationsScreen : public engine::ui::StatefulComponent {
 public:
  ConversationsScreen(core::Sms& sms, ListNeighbours& neighbours, bool archived = false,
                      bool selectAll = false)
      : sms(&sms), neighbours(&neighbours), archived(archived), selectAll(selectAll) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  core::Sms* sms;
  ListNeighbours* neighbours;
  bool archived;
  bool selectAll;
  // The day row dates are told against; now when none is given.
  std::optional<core::Moment> today;
  // Opens a conversation in the content pane; the shell gives it. Without one a row opens nothing.
  std::function<void(const core::Conversation&)> open;
  // Shows the archive; the shell gives it.
  std::function<void()> showArchive;
  // The settings the notices read and dismiss; without them no notice shows.
  core::AppState* state = nullptr;
  // The notices' links: the texting settings and the recovery words screen; a link shows only when given.
  std::function<void()> openTextSettings;
  std::function<void()> showRecoveryWords;
  // The user's files, given while the account has an address; the feedback drawer. Each quick row shows
  // only when its way is given.
  std::function<void()> openMyFiles;
  std::function<void()> shareFeedback;

  // The state of the mounted main list, for the shell's switcher and keys.
  static ConversationListModel* live();
};

}  // namespace doviridaz
