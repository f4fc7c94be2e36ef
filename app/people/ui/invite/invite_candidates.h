#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/records/people_gathering.h"
#include "app/people/service/people_service.h"
#include "base/task.h"

namespace people {

// One person the invite sheet offers: a friend in the app, a phone contact, or a number typed into the
// search.
struct InviteCandidate {
  std::string key;  // "b:" + account id, or "n:" + number key (the number itself when it has no key)
  std::string label;
  std::optional<Buddy> person;  // friends only
  std::optional<std::string> address;
  std::optional<std::string> photo;
  bool inApp = false;
  bool typed = false;
};

// What the candidate list is made of. `contacts` is none while the phone's contacts load.
struct InviteSources {
  std::vector<Buddy> friends;
  std::vector<core::E2eState> e2e;
  std::optional<std::vector<core::Someone>> contacts;

  // From the people service now, with the contacts given.
  static InviteSources now(std::optional<std::vector<core::Someone>> contacts);
};

// Friends and in-app contacts first (by label), then the other contacts, a typed number at their head.
std::vector<InviteCandidate> inviteCandidates(const std::string& query, const InviteSources& sources);

// The chosen keys' candidates in the order they were chosen; typed numbers come from `typed` when the
// list no longer holds them; keys that match nothing are left out.
std::vector<InviteCandidate> pickedInvitees(const std::vector<std::string>& chosen,
                                            const InviteSources& sources,
                                            const std::map<std::string, InviteCandidate>& typed);

// The phone people who can be texted: the facade's contacts with a number, joined with the ready
// networks' contacts; a network failure only leaves the networks out.
base::Task<std::vector<core::Someone>> appInviteContacts();

// The user's display name, else "@" and the username, else nothing.
std::string inviterName();
std::string inviteText(const std::string& link, const std::string& inviter, const std::string& name);

// The account id of an end-to-end friend's number, when the service knows it.
std::optional<std::string> friendIdOf(const std::vector<core::E2eState>& e2e, const std::string& number);

}  // namespace people
