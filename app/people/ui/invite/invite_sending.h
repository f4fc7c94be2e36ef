#pragma once

#include <string>
#include <vector>

#include "app/people/ui/invite/invite_candidates.h"
#include "app/people/ui/invite/invite_target.h"
#include "base/task.h"

namespace people {

// Hands text to the platform's share without waiting; its failure is dropped.
void shareAside(std::string subject, std::string text);

// The picked people split by how they are invited: friends not inside the target in the app, everyone
// else by text.
struct InviteSplit {
  std::vector<Buddy> friends;
  std::vector<InviteCandidate> texted;
  bool empty() const { return friends.empty() && texted.empty(); }
};
InviteSplit splitInvitees(const InviteTarget& target, const std::vector<InviteCandidate>& picked);

// What went out: invites that left this device, and the names of the people not reached.
struct InviteTally {
  int sent = 0;
  std::vector<std::string> unreached;
};

// Friends through the target's share, texts through `TextInvites` when this device can text, else one
// share of the invite text through the platform (always counted as sent).
base::Task<InviteTally> deliverInvites(InviteTarget target, InviteSplit split, bool canText);

// The toast after a send; `sent` false when nobody was reached (the sheet then stays open).
struct InviteReport {
  std::string text;
  bool warning = false;
  bool sent = false;
};
InviteReport inviteReport(const std::vector<InviteCandidate>& picked, const InviteTally& tally);

}  // namespace people
