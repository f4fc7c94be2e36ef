#include "app/people/ui/invite/invite_sending.h"

#include <algorithm>

#include "app/core/facade/sms.h"
#include "app/people/ui/invite/text_invites.h"

namespace people {
namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

void shareAside(std::string subject, std::string text) {
  [](std::string subject, std::string text) -> base::Task<void> {
    try {
      co_await core::Sms::instance().shareText(std::move(subject), std::move(text));
    } catch (const std::exception&) {
      // What the platform does with it is not ours to wait for or report.
    }
  }(std::move(subject), std::move(text));
}

InviteSplit splitInvitees(const InviteTarget& target, const std::vector<InviteCandidate>& picked) {
  const std::set<std::string> inside = target.inside ? target.inside() : std::set<std::string>{};
  InviteSplit split;
  for (const InviteCandidate& candidate : picked) {
    if (candidate.person) {
      if (!inside.count(candidate.person->id)) split.friends.push_back(*candidate.person);
    } else {
      split.texted.push_back(candidate);
    }
  }
  return split;
}

base::Task<InviteTally> deliverInvites(InviteTarget target, InviteSplit split, bool canText) {
  const std::string inviter = inviterName();
  const std::string text = inviteText(target.link, inviter, target.name);
  InviteTally tally;
  if (!split.friends.empty()) {
    std::vector<Buddy> missed;
    if (target.share) {
      missed = co_await target.share(split.friends);
    } else {
      missed = split.friends;
    }
    tally.sent += static_cast<int>(split.friends.size()) - static_cast<int>(missed.size());
    for (const Buddy& buddy : missed)
      tally.unreached.push_back(shownName(buddy));
  }
  if (!split.texted.empty()) {
    WaitingInvite waiting{target.kind, target.link, target.name, inviter};
    if (canText) {
      std::vector<TextInvitee> invitees;
      for (const InviteCandidate& candidate : split.texted)
        invitees.push_back({candidate.label, candidate.address.value_or(""), candidate.inApp});
      const std::vector<TextInvitee> failed = co_await TextInvites::instance().send(invitees, waiting, text);
      tally.sent += static_cast<int>(invitees.size()) - static_cast<int>(failed.size());
      for (const TextInvitee& invitee : failed)
        tally.unreached.push_back(invitee.label);
    } else {
      // Handed over once for all of them.
      shareAside(target.name, text);
      tally.sent += static_cast<int>(split.texted.size());
    }
  }
  co_return tally;
}

InviteReport inviteReport(const std::vector<InviteCandidate>& picked, const InviteTally& tally) {
  InviteReport report;
  if (tally.sent == 0) {
    report.text = "Couldn't reach " + joined(tally.unreached) + ". Try again in a moment, or share the link.";
    return report;
  }
  report.sent = true;
  std::vector<std::string> reached;
  for (const InviteCandidate& candidate : picked) {
    if (std::find(tally.unreached.begin(), tally.unreached.end(), candidate.label) == tally.unreached.end())
      reached.push_back(candidate.label);
  }
  report.text = tally.sent == 1 && reached.size() == 1 ? "Invited " + reached.front()
                                                       : "Invited " + std::to_string(tally.sent);
  if (!tally.unreached.empty()) {
    report.text += "; couldn't reach " + joined(tally.unreached);
    report.warning = true;
  }
  return report;
}

}  // namespace people
