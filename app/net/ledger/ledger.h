#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/net/ledger/ledger_records.h"
#include "app/net/switchboard/fs_store.h"
#include "app/net/switchboard/switchboard_hooks.h"
#include "base/clock.h"
#include "base/linked_map.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// The delivery ledger: per friend, what this device handed to carriers and what came from that friend in
// the last seven days, plus its own sessions with relays and what comparisons found of each relay. Kept
// in memory from the start and merged with the stored ledger when that has been read; saved 20 s after a
// change, one store job at a time. The stored ledger is outside input: anything unreadable is dropped
// entry by entry, and a file that is not readable at all is kept aside before it is overwritten.
class Ledger : public SendLedger {
 public:
  using FriendTest = std::function<bool(const std::string&)>;
  struct Changed {};

  Ledger(std::string deviceId, FriendTest isFriend, std::string ownId, std::shared_ptr<FsStore> store,
         base::Clock& clock = base::Clock::current());
  ~Ledger() override;
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  // Storage.
  base::Task<void> load();
  base::Task<void> flush();
  base::Task<void> pause();
  base::Task<void> shutdown();
  base::Task<void> wipe();
  static base::Task<void> forget(std::shared_ptr<FsStore> store);
  static std::vector<std::string> keptIn(const std::string& indexText);
  static std::string dayOf(std::int64_t ms) { return ledgerDayOf(ms); }

  // Booking by the switchboard.
  void sent(const Peer& peer, const Envelope& envelope, Handed handed, const std::string& carrier) override;
  void came(const Peer& peer, const Envelope& envelope, const std::string& carrier) override;
  void answered(const Peer& peer, const std::string& envelopeId) override;
  void unopened(const Peer& peer) override;
  static bool listed(const Envelope& envelope);

  // Booking by the check.
  void relay(const std::string& relayAddress, std::int64_t start, std::int64_t heard, std::int64_t since);
  void checked(const std::string& relayAddress, const std::string& friendId, const std::string& device,
               std::int64_t matchedCount, const std::vector<LedgerWrong>& wrongs);
  // (answered now, matched now)
  std::pair<bool, bool> matchSent(const std::string& friendId, const std::string& envelopeId);
  bool matchGot(const std::string& friendId, const std::string& envelopeId);
  void putMissing(const std::string& friendId, const std::string& envelopeId, const std::string& kind,
                  const std::string& relayAddress);
  bool wasMissing(const std::string& friendId, const std::string& envelopeId) const;

  // Reading.
  base::OrderedJson summary(const std::string& friendId) const;
  std::optional<std::int64_t> horizon(const std::string& friendId) const;
  std::vector<LedgerSent> sentTo(const std::string& friendId) const;
  std::vector<LedgerGot> gotFrom(const std::string& friendId) const;
  std::vector<LedgerMissing> missingFrom(const std::string& friendId) const;
  std::int64_t comparedWith(const std::string& friendId) const;
  bool connectedAt(const std::string& relayAddress, std::int64_t at) const;
  bool restartedAfter(const std::string& relayAddress, std::int64_t at) const;
  bool unopenedNear(const std::string& friendId, std::int64_t at) const;
  std::vector<RelayRecord> relays() const;
  const std::vector<RelaySession>& sessions() const { return sessions_; }
  std::optional<std::int64_t> keptSince(const std::string& friendId) const;

  bool loaded() const { return loaded_; }
  bool wiped() const { return wiped_; }
  bool closed() const { return closed_; }
  base::Stream<Changed>& changes() { return changes_; }

  static constexpr std::int64_t weekMs = 604'800'000;
  static constexpr std::int64_t saveDelayMs = 20'000;
  static constexpr std::size_t listCap = 500;
  static constexpr std::size_t unopenedCap = 32;
  static constexpr std::size_t sessionCap = 300;
  static constexpr std::size_t checkCap = 64;
  static constexpr std::size_t wrongCap = 50;
  static constexpr std::size_t recordCap = 4;

 private:
  std::int64_t now() const { return clock_.epochMs(); }
  bool isFriend(const std::string& id) const;
  bool takes(const std::string& id);
  LedgerBook& book(const std::string& friendId);
  void trim(const std::string& friendId, LedgerBook& book);
  void changed(const std::string& friendId);
  void tell();
  void saveSoon();
  void cameStraight(const std::string& friendId, const LedgerMissing& entry);
  RelayRecord& recordOf(const std::string& relayAddress);

  base::Task<void> inTurn(std::function<base::Task<void>()> job);
  base::Task<void> doFlush();
  base::Task<void> doLoad();
  base::Task<std::optional<base::OrderedJson>> readObject(std::string key);

  base::Clock& clock_;
  std::int64_t madeAt_;
  std::int64_t pausedAt_ = 0;
  std::string ownId_;
  std::string deviceId_;
  std::shared_ptr<FsStore> store_;
  FriendTest isFriend_;
  base::LinkedMap<std::string, LedgerBook> books_;
  base::LinkedMap<std::string, std::int64_t> keptSince_;
  std::vector<RelaySession> sessions_;
  base::LinkedMap<std::string, RelayRecord> relayRecords_;
  bool loaded_ = false;
  bool wiped_ = false;
  bool closed_ = false;
  base::Timer saveTimer_;
  std::set<std::string> dirty_;
  bool relayDirty_ = false;
  std::set<std::string> onDisk_;
  base::Task<void> turn_;
  std::optional<base::Task<void>> loading_;
  base::Stream<Changed> changes_;
  base::Lifetime lifetime_;
};

}  // namespace net
