#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/doviridaz/people/buddies.h"
#include "app/doviridaz/people/own_profile.h"
#include "app/doviridaz/people/people_link.h"
#include "base/clock.h"
#include "base/task.h"

namespace doviridaz {

class VouchExchange;

// The profile fields heard in a "hello" or "buddy" body; none keeps what is stored.
struct HeardProfile {
  std::optional<std::string> picture;
  std::optional<std::string> status;
  std::optional<std::vector<std::pair<std::string, std::string>>> links;
  std::optional<base::OrderedJson> cosmetics;
  std::optional<std::string> banner;
  std::vector<OwnLink> own;

  static HeardProfile of(const base::Json& body);
};

// How the user's profile travels: to friends inside "buddy" envelopes (the banner apart when it does not
// fit), and to the account's own devices as three pieces in "profile-mine" envelopes, so every own device
// ends with the newest of each piece.
class ProfileExchange {
 public:
  static constexpr std::size_t kMostBody = 55'296;
  static constexpr std::size_t kMostPicture = 48'000;
  static constexpr std::size_t kMostBanner = 12'000;
  static constexpr std::chrono::milliseconds kPieceWait{2'000};
  static constexpr std::int64_t kAgainAfterMs = 30'000;
  static constexpr std::int64_t kMostParts = 4;
  static constexpr std::size_t kMostGathering = 6;

  ProfileExchange(Buddies& buddies, std::shared_ptr<PeopleLink> link, std::shared_ptr<OwnProfile> me,
                  VouchExchange* vouches = nullptr, base::Clock& clock = base::Clock::current());

  base::OrderedJson profile() const;
  base::OrderedJson sealedProfile(const std::string& id) const;
  struct Told {
    base::OrderedJson body;
    std::optional<std::string> banner;  // to send apart when it did not fit
  };
  Told toldProfile(const std::string& id, const std::string& s) const;
  base::Task<bool> tellProfile(std::string id, std::string s);
  base::Task<void> shareProfile();

  void ownProfileSoon(const std::string& piece);
  base::Task<bool> tellOwnProfile(std::string piece, bool keep = true);
  base::Task<void> askOwnProfile(bool keep = false);
  bool askedOwnProfile() const { return askedOwn_; }
  // What a "profile-mine" from this account was, for the people service's wait for a new own device.
  struct OwnHeard {
    bool fromOwn = false;
    bool request = false;
  };
  OwnHeard heardOwnProfile(const std::string& from, const base::Json& body);

  // The person with the name, bio and profile fields of a heard body; fields not heard keep their value.
  static Buddy heardInto(const Buddy& person, const base::Json& body);
  // Non-empty, at most 12,000 characters, base64 text.
  static bool goodBanner(const std::string& text);

 private:
  std::int64_t now() const { return clock_.epochMs(); }

  struct Gathering {
    std::set<std::int64_t> got;
    base::OrderedJson parts = base::OrderedJson::object();
  };

  Buddies& buddies_;
  std::shared_ptr<PeopleLink> link_;
  std::shared_ptr<OwnProfile> me_;
  VouchExchange* vouches_;
  base::Clock& clock_;
  bool askedOwn_ = false;
  std::map<std::string, base::Timer> pieceTimers_;
  std::map<std::string, std::int64_t> pieceToldAt_;
  std::optional<std::int64_t> askedBackAt_;
  std::vector<std::pair<std::string, Gathering>> pieceParts_;  // oldest first
};

}  // namespace doviridaz
