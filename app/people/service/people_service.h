#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/records/people_gathering.h"
#include "app/core/state/notifier.h"
#include "base/task.h"

namespace people {

// A person the people service knows by username, with where the friendship stands: "invited" (they asked
// this user), "asked" (this user asked them) or "yes".
struct Buddy {
  std::string id;
  std::string username;
  std::string displayName;
  std::string bio;
  std::string standing;
  std::string check;  // the relay's word on the username: "ok", "nobody", "other" or empty
  std::string key;    // the public key their messages are sealed to
};

// One competing move of a contested friend's old keys: the new id and key.
struct Claim {
  std::string id;
  std::string key;
};

// A friend group just made: its conversation and the other members as people.
struct MadeGroup {
  std::int64_t thread = 0;
  std::vector<core::Person> others;
};

// A message that goes with an abuse report.
struct ReportedMessage {
  std::string senderId, senderName;
  std::int64_t at = 0;
  std::string text;
  bool reported = false;
  bool mine = false;
};

// An abuse report before sealing.
struct AbuseReport {
  std::string kind;  // "message" or "person"
  std::string reason, note;
  std::string whoId, whoUsername, whoName;
  std::string whereKind, where;
  std::vector<ReportedMessage> context;
  std::string by;
  std::int64_t at = 0;
  std::string platform = "linux";
  std::string version = "0.13.46";
};

// What a username lookup found.
enum class BuddyLookup { nobody, you, someone, elsewhere };

// An outside network of the inbox, with the contacts it knows.
struct NetworkContacts {
  std::string id;
  std::string name;
  std::vector<core::InboxContact> contacts;
};

// What the people screens need of the people services (username friends, end-to-end friends) and of the
// inbox's networks. The services themselves are not part of this app yet: the absent implementation
// answers as those screens expect of an app without them — no friends, no requests, no networks — and
// says so through `available()`, so the screens offer no control that could only fail.
class PeopleService : public core::Notifier {
 public:
  ~PeopleService() override = default;

  static PeopleService& instance();
  // Puts a real (or, in tests, a fake) service in place; none goes back to the absent one.
  static void install(std::shared_ptr<PeopleService> service);

  // Whether friends by username can be added and answered.
  virtual bool available() const { return false; }
  // Accepted username friends, one per username.
  virtual std::vector<Buddy> friends() const { return {}; }
  // Requests waiting for this user's answer, and the ones this user sent.
  virtual std::vector<Buddy> requests() const { return {}; }
  virtual std::vector<Buddy> asked() const { return {}; }
  // End-to-end friends of the friend-messaging service.
  virtual std::vector<core::E2eState> e2eFriends() const { return {}; }
  // Ready outside networks with their contacts, in the inbox's order.
  virtual std::vector<NetworkContacts> networks() const { return {}; }

  // Every person known by username, whatever their standing.
  virtual std::vector<Buddy> known() const { return {}; }
  // The user's own username, none until claimed.
  virtual std::optional<std::string> ownUsername() const { return std::nullopt; }
  // The name the user shows others, none while the profile has none here.
  virtual std::optional<std::string> ownDisplayName() const { return std::nullopt; }
  // The user's own account id, none while the identity is unknown (the own add-me link then carries none).
  virtual std::optional<std::string> ownAccountId() const { return std::nullopt; }
  virtual base::Task<void> claimUsername(std::string name);
  virtual base::Task<BuddyLookup> lookup(std::string handle);
  // Sends a friend request, or accepts a waiting one; answers the person's record.
  virtual base::Task<Buddy> add(std::string handle);
  // The same for the person an add-me link names. With a key prefix, nothing is sent unless the relay's
  // answer for the name carries that key; a service that cannot check keys refuses such links.
  virtual base::Task<Buddy> addByLink(std::string handle, std::optional<std::string> keyPrefix);
  // A request stored but not delivered yet, and the relay's reason.
  virtual bool unreached(const Buddy&) const { return false; }
  virtual std::string unreachedWhy(const Buddy&) const { return {}; }

  // Vouches: whether this device holds them, who vouches for a person (none: for the user), until when the
  // user's own vouch for a person lasts (milliseconds since the epoch), and whether the user hides them.
  virtual bool vouchesHere() const { return false; }
  virtual std::vector<Buddy> vouchersOf(const std::optional<Buddy>&) const { return {}; }
  virtual std::optional<std::int64_t> vouchRunsOut(const Buddy&) const { return std::nullopt; }
  virtual bool vouchesHidden() const { return false; }
  virtual base::Task<void> vouch(Buddy buddy, bool yes);
  virtual void hideVouches(bool) {}

  // Seals a report to the reviewer and posts it; answers the report's id. Without a signing identity on
  // this device it fails with the sentence to show.
  virtual base::Task<std::string> sendReport(AbuseReport report);

  // Makes a friend group of end-to-end friends; a refusal is a `zelko::Failure` whose sentence is shown.
  virtual base::Task<MadeGroup> createGroup(std::string name, std::vector<std::string> addresses);

  // People this user blocked, in the service's order.
  virtual std::vector<Buddy> blocked() const { return {}; }
  virtual base::Task<void> block(Buddy buddy);
  virtual base::Task<void> unblock(Buddy buddy);

  // The 60 digits both sides compare for a friend's key; none while the own identity is unknown or the key
  // is not one.
  virtual std::optional<std::string> safetyNumber(const Buddy&) const { return std::nullopt; }
  // A contested friend's competing moves, the first heard first.
  virtual std::vector<Claim> claimsFor(const Buddy&) const { return {}; }
  // Settles the move on one claim; the people of the others are blocked.
  virtual base::Task<void> chooseMove(Buddy buddy, Claim claim);

  // Throws `zelko::Failure` with the sentence to show when the relay cannot confirm the username.
  virtual base::Task<void> accept(Buddy buddy);
  virtual base::Task<void> decline(Buddy buddy);
  virtual base::Task<void> remove(Buddy buddy);

  // Tells the screens that something changed.
  void changed() { notifyListeners(); }
};

// The shown name of a username person: the bare display name, or the bare username.
std::string shownName(const Buddy& buddy);

}  // namespace people
