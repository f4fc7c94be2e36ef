#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/net/account/account.h"
#include "app/net/account/move_ledger.h"
#include "app/net/sealing/net_signer.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/stream.h"

namespace net {

// What telling a group of the move came to: how many there are, how many of them know.
struct TellCount {
  int of = 0;
  int told = 0;
};

// What a start over does to the rest of the app.
class RecoveryWorld {
 public:
  virtual ~RecoveryWorld() = default;
  virtual bool ready() = 0;
  virtual base::Task<TellCount> tellFriends(base::Json move, std::set<std::string>& told) = 0;
  virtual base::Task<TellCount> tellCircles(std::shared_ptr<NetSigner> oldSigner, base::Json move,
                                            std::set<std::string>& told) = 0;
  virtual base::Task<bool> forgetComputers() = 0;
  // One pass of moving the private drive's files; true once every old file is gone.
  virtual base::Task<bool> copyDrive(Words oldWords, Words newWords, base::Json& state) = 0;
  virtual void wipeIdentityKeys() = 0;
};

// The app's world: each service fills its hook when it starts. Until the friends service and the relay
// identity's signer are there the world is not ready, so the move waits to be told; a computer has no paired
// computers to forget; a device without a private drive has nothing to move.
class AppRecoveryWorld : public RecoveryWorld {
 public:
  std::function<bool()> friendsStarted;
  std::function<base::Task<TellCount>(base::Json, std::set<std::string>&)> friends;
  std::function<base::Task<TellCount>(std::shared_ptr<NetSigner>, base::Json, std::set<std::string>&)>
      circles;
  std::function<base::Task<bool>(Words, Words, base::Json&)> drive;
  std::function<void()> wipeForwardSecrecy;
  std::function<void()> wipeCircleKeys;

  bool ready() override { return friendsStarted && friendsStarted() && friends; }
  base::Task<TellCount> tellFriends(base::Json move, std::set<std::string>& told) override;
  base::Task<TellCount> tellCircles(std::shared_ptr<NetSigner> oldSigner, base::Json move,
                                    std::set<std::string>& told) override;
  base::Task<bool> forgetComputers() override;
  base::Task<bool> copyDrive(Words oldWords, Words newWords, base::Json& state) override;
  void wipeIdentityKeys() override;
};

// The view of a start over the progress page shows.
struct RecoveryProgress {
  bool done = false;
  bool switched = false;
  std::optional<std::string> relay;
  int friendsTold = 0;
  std::optional<int> friendsOf;
  int circlesTold = 0;
  std::optional<int> circlesOf;
  bool computersForgotten = false;
  int filesCopied = 0;
  std::optional<int> filesOf;
  bool driveDone = false;
  bool contested() const { return relay == "contested" || relay == "beaten"; }
};

// Starting over with new keys: new words, address, identity and drive, keeping friends, circles and files.
// Its steps are kept in the secret store under "recovery", so a restart resumes where it left off.
class Recovery {
 public:
  Recovery(Account& account, AccountPort& port, RecoveryWorld& world, MoveLedger* ledger = nullptr,
           base::Clock& clock = base::Clock::current());

  // The app's start over, made on first use over Account::instance() and the app's world.
  static Recovery& instance();
  static AppRecoveryWorld& world();

  std::optional<std::string> whyNot() const;
  base::Task<bool> begin(AccountDraft newAccount, std::string password);
  base::Task<void> start();
  base::Task<void> run();
  bool underway() const;
  std::optional<RecoveryProgress> progress() const;
  base::Task<void> dismiss();
  base::Stream<int>& changed() { return changed_; }

  // Whether the desktop works through a paired phone; the facade fills it.
  std::function<bool()> paired;

  static constexpr base::Millis firstAfter{15'000};
  static constexpr base::Millis every{120'000};

 private:
  base::Task<bool> switchOver();
  base::Task<bool> tellRelay();
  base::Task<void> finish();
  base::Task<void> keep();
  base::Task<void> turn();
  void arm(base::Millis after);

  Account& account_;
  AccountPort& port_;
  RecoveryWorld& world_;
  MoveLedger* ledger_;
  base::Clock& clock_;
  std::optional<base::Json> record_;
  base::Timer timer_;
  bool running_ = false;
  base::Stream<int> changed_;
};

}  // namespace net
