#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/doviridaz/vouches/vouch.h"
#include "base/bytes.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace doviridaz {

// Every vouch this account knows of: the ones it gave (`given`, by person), the ones its friends gave it
// (`held`, by voucher) and the ones each friend carried here about itself (`carried`). Kept as one JSON
// text in the settings under "vouches:" and the account id; every change is saved at once and notified.
class Vouches : public core::Notifier {
 public:
  using Recall = std::function<std::string(const std::string& key)>;
  using Remember = std::function<void(const std::string& key, const std::string& value)>;
  using Signer = std::function<base::Task<base::Bytes>(base::Bytes message)>;
  // The key (base64) of an account id, or none when it is nobody this account checks against.
  using KeyOf = std::function<std::optional<std::string>(const std::string& id)>;
  using ByVoucher = std::map<std::string, Vouch>;

  static constexpr std::int64_t kDayMs = 86'400'000;
  static constexpr std::int64_t kKeepDropsMs = 63'072'000'000;
  static constexpr std::size_t kCapEach = 64;
  static constexpr std::size_t kMostOwn = 128;
  static constexpr std::size_t kMostRead = 128;

  Vouches(Recall recall, Remember remember, base::Clock& clock = base::Clock::current());

  void load(const std::string& ownId, const std::optional<std::string>& key = std::nullopt);
  static std::string keyOf(const std::string& ownId) { return "vouches:" + ownId; }

  base::Task<Vouch> make(std::string personId, std::string personKey, std::string ownId, bool yes,
                         Signer signer);
  std::vector<base::OrderedJson> own() const;
  std::vector<base::OrderedJson> carry() const;
  void carriedTo(const std::string& friendId);
  void markCarried(const std::string& hash);
  std::map<std::string, std::int64_t> droppedFor(const std::string& friendId) const;
  void forget(const std::string& id);
  std::optional<Vouch> givenFor(const std::string& personId, const std::string& personKey,
                                const std::optional<std::string>& ownKey = std::nullopt);
  void setHidden(bool hide);

  // Those candidates who vouch, now, for the person, in the candidates' order.
  template <typename C, typename IdOf, typename KeyOfCandidate>
  std::vector<C> vouchersOf(const std::string& personId, const std::string& personKey,
                            const std::vector<C>& candidates, IdOf idOf, KeyOfCandidate keyOf) const {
    std::vector<C> out;
    for (const auto& candidate : candidates)
      if (vouchesFor(personId, personKey, idOf(candidate), keyOf(candidate))) out.push_back(candidate);
    return out;
  }

  // Taking vouches in from peers and own devices.
  bool heard(const base::Json& vouch, const std::string& senderId, const std::string& senderKey,
             const std::string& ownId, const std::string& ownKey);
  void tookCarried(const std::string& friendId, const base::Json& vo, const base::Json& vd,
                   const std::string& friendKey, bool hidden, const KeyOf& lookup);
  bool tookOwn(const base::Json& v, const KeyOf& lookup, const std::string& ownId, const std::string& ownKey);

  const std::optional<std::string>& ownId() const { return ownId_; }
  const std::optional<std::string>& ownKey() const { return ownKey_; }
  const ByVoucher& held() const { return held_; }
  const std::map<std::string, Vouch>& given() const { return given_; }
  const ByVoucher* carriedBy(const std::string& friendId) const;
  bool hidden() const { return hidden_; }
  const std::map<std::string, std::int64_t>& takenBackUntil() const { return takenBackUntil_; }
  const std::map<std::string, std::int64_t>& droppedAt() const { return droppedAt_; }
  const std::map<std::string, std::set<std::string>>& shownTo() const { return shownTo_; }
  const std::map<std::string, std::set<std::string>>& dropFor() const { return dropFor_; }
  const std::optional<std::string>& lastCarried() const { return lastCarried_; }
  const std::map<std::string, std::map<std::string, std::int64_t>>& dropMarks() const { return dropMarks_; }
  bool holdsYesFrom(const std::string& id) const;

 private:
  std::int64_t now() const { return clock_.epochMs(); }
  void save();
  bool prune();
  static bool newer(ByVoucher& map, const Vouch& vouch);
  static void cap(ByVoucher& map);
  std::optional<Vouch> ownCarried(const std::string& personId, const std::string& personKey) const;
  bool vouchesFor(const std::string& personId, const std::string& personKey, const std::string& candidateId,
                  const std::string& candidateKey) const;
  std::int64_t markFor(const std::string& friendId, const std::string& by) const;
  static bool inWindow(const Vouch& vouch, std::int64_t now);

  Recall recall_;
  Remember remember_;
  base::Clock& clock_;
  std::optional<std::string> ownId_;
  std::optional<std::string> ownKey_;
  std::map<std::string, Vouch> given_;  // by the person vouched for
  ByVoucher held_;
  std::map<std::string, ByVoucher> carried_;
  bool hidden_ = false;
  std::map<std::string, std::int64_t> takenBackUntil_;
  std::map<std::string, std::int64_t> droppedAt_;
  std::map<std::string, std::set<std::string>> shownTo_;
  std::map<std::string, std::set<std::string>> dropFor_;
  std::optional<std::string> lastCarried_;
  std::map<std::string, std::map<std::string, std::int64_t>> dropMarks_;
};

}  // namespace doviridaz
