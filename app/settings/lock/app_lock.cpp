#include "app/settings/lock/app_lock.h"

#include <algorithm>
#include <stdexcept>

#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/settings/lock/folder_lock_store.h"
#include "app/settings/lock/pin_hash.h"
#include "app/settings/lock/secret_lock_store.h"
#include "base/bytes.h"
#include "crypto/random.h"

namespace settings {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::int64_t kNewMemoryKiB = 19456;
constexpr std::int64_t kNewIterations = 2;
constexpr std::size_t kSaltBytes = 16;
constexpr std::int64_t kBehindAtLeastMs = 10'000;
constexpr const char* kPinRule = "A PIN is 4 to 8 digits.";

std::shared_ptr<AppLock>& sharedSlot() {
  static std::shared_ptr<AppLock> slot;
  return slot;
}

}  // namespace

AppLock::AppLock(std::shared_ptr<AppLockStore> store, std::shared_ptr<AppLockPlatform> platform,
                 base::Clock* clock)
    : store_(std::move(store)),
      platform_(platform ? std::move(platform) : std::make_shared<AppLockPlatform>()),
      clock_(clock ? clock : &base::Clock::current()) {}

std::shared_ptr<AppLock> AppLock::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_shared<AppLock>(std::make_shared<SecretLockStore>(core::Sms::instance()));
  return slot;
}

AppLock& AppLock::instance() {
  return *shared();
}

void AppLock::setInstance(std::shared_ptr<AppLock> lock) {
  sharedSlot() = std::move(lock);
}

base::Task<void> AppLock::start(core::AppState& state, Start how) {
  if (how.folder) {
    setInstance(std::make_shared<AppLock>(std::make_shared<FolderLockStore>(*how.folder, how.keys)));
  }
  auto lock = shared();
  co_await lock->load();
  // A sign-out that wiped the standalone store leaves this note and restarts: the lock goes with it.
  if (lock->record_ && how.standalone && !state.choice("acct_note", "").empty()) co_await lock->remove();
}

base::Task<void> AppLock::load() {
  auto self = shared_from_this();
  std::optional<std::string> text;
  try {
    text = co_await store_->read();
  } catch (...) {
    text.reset();
  }
  take(LockRecord::tryParse(text ? std::optional<std::string_view>(*text) : std::nullopt));
  locked_ = record_.has_value();
  if (record_) {
    co_await askCanBiometric();
    try {
      co_await platform_->setInUse(true);
    } catch (...) {
    }
  }
  notifyListeners();
}

milliseconds AppLock::waitAfter(std::int64_t fails) {
  if (fails <= 4) return milliseconds(0);
  if (fails == 5) return seconds(30);
  if (fails == 6) return seconds(60);
  if (fails == 7) return seconds(300);
  if (fails == 8) return seconds(900);
  return seconds(3600);
}

base::Task<bool> AppLock::check(std::string pin) {
  auto self = shared_from_this();
  if (!record_) co_return true;
  if (wait() > milliseconds(0)) co_return false;

  const LockRecord remembered = *record_;
  const std::uint64_t generation = generation_;
  bool right = false;
  if (PinHash::valid(pin)) {
    try {
      auto salt = base::fromHex(remembered.salt);
      auto stored = base::fromHex(remembered.hash);
      if (salt && stored) {
        base::Bytes computed = co_await PinHash::of(std::move(pin), *salt, remembered.m, remembered.t);
        right = PinHash::same(computed, *stored);
        base::wipe(computed);
      }
    } catch (...) {
      right = false;
    }
  }
  if (generation != generation_ || !record_) co_return false;

  if (!right) {
    const std::int64_t fails = remembered.fails + 1;
    const milliseconds pause = waitAfter(fails);
    const std::int64_t until = pause.count() > 0 ? clock_->epochMs() + pause.count() : 0;
    co_await keep(remembered.copyWith(std::nullopt, std::nullopt, fails, until));
    notifyListeners();
    co_return false;
  }
  if (remembered.fails != 0 || remembered.until != 0) {
    co_await keep(remembered.copyWith(std::nullopt, std::nullopt, 0, 0));
  }
  notifyListeners();
  co_return true;
}

milliseconds AppLock::wait() const {
  if (!record_ || record_->until == 0) return milliseconds(0);
  const std::int64_t left = record_->until - clock_->epochMs();
  if (left <= 0) return milliseconds(0);
  return std::min(milliseconds(left), waitAfter(record_->fails));
}

std::string AppLock::waitWords(milliseconds wait) {
  const std::int64_t whole = std::chrono::duration_cast<seconds>(wait).count();
  if (whole < 60) {
    const std::int64_t n = std::max<std::int64_t>(whole, 1);
    return std::to_string(n) + (n == 1 ? " second" : " seconds");
  }
  const std::int64_t n = (whole + 59) / 60;
  return std::to_string(n) + (n == 1 ? " minute" : " minutes");
}

base::Task<void> AppLock::keep(LockRecord record) {
  auto self = shared_from_this();
  take(record);
  try {
    co_await store_->write(record.text());
  } catch (...) {
    // The record holds in memory until the app ends.
  }
}

void AppLock::take(std::optional<LockRecord> record) {
  record_ = std::move(record);
  ++generation_;
}

void AppLock::open() {
  locked_ = false;
  awaySince_.reset();
  stopTimer();
  notifyListeners();
}

base::Task<bool> AppLock::unlockWith(std::string pin) {
  auto self = shared_from_this();
  const bool ok = co_await check(std::move(pin));
  if (ok) open();
  co_return ok;
}

base::Task<bool> AppLock::askBiometric() {
  auto self = shared_from_this();
  if (asking_) co_return false;
  asking_ = true;
  bool recognised = false;
  try {
    recognised = co_await platform_->askBiometric();
  } catch (...) {
    recognised = false;
  }
  asking_ = false;
  co_return recognised;
}

base::Task<bool> AppLock::askCanBiometric() {
  auto self = shared_from_this();
  bool can = false;
  try {
    can = co_await platform_->canBiometric();
  } catch (...) {
    can = false;
  }
  biometricReady_ = can;
  co_return can;
}

base::Task<bool> AppLock::unlockWithBiometric() {
  auto self = shared_from_this();
  if (!locked_ || !record_ || !record_->bio || !biometricReady_ || asking_) co_return false;
  const bool recognised = co_await askBiometric();
  if (recognised && record_) {
    open();
    co_return true;
  }
  co_return false;
}

base::Task<void> AppLock::setBiometric(bool on) {
  auto self = shared_from_this();
  if (!record_ || record_->bio == on) co_return;
  co_await keep(record_->copyWith(std::nullopt, on, std::nullopt, std::nullopt));
  notifyListeners();
}

base::Task<void> AppLock::setAfter(std::int64_t seconds) {
  auto self = shared_from_this();
  if (!record_ || record_->after == seconds || !isLockAfterChoice(seconds)) co_return;
  co_await keep(record_->copyWith(seconds, std::nullopt, std::nullopt, std::nullopt));
  notifyListeners();
}

base::Task<void> AppLock::setPin(std::string pin) {
  auto self = shared_from_this();
  if (!PinHash::valid(pin)) throw std::invalid_argument(kPinRule);
  base::Bytes salt = crypto::randomBytes(kSaltBytes);
  base::Bytes hash = co_await PinHash::of(std::move(pin), salt, kNewMemoryKiB, kNewIterations);
  LockRecord next;
  next.salt = base::toHex(salt);
  next.hash = base::toHex(hash);
  base::wipe(hash);
  next.m = kNewMemoryKiB;
  next.t = kNewIterations;
  next.after = record_ ? record_->after : 60;
  next.bio = record_ ? record_->bio : false;
  co_await store_->write(next.text());
  take(next);
  try {
    co_await platform_->setInUse(true);
  } catch (...) {
  }
  notifyListeners();
}

base::Task<void> AppLock::remove() {
  auto self = shared_from_this();
  co_await store_->write("");
  take(std::nullopt);
  locked_ = false;
  awaySince_.reset();
  stopTimer();
  try {
    co_await platform_->setInUse(false);
  } catch (...) {
  }
  notifyListeners();
}

std::int64_t AppLock::limitMs() const {
  const std::int64_t after = (record_ ? record_->after : 60) * 1000;
  if (behind_ && after < kBehindAtLeastMs) return kBehindAtLeastMs;
  return after;
}

void AppLock::away(bool behind) {
  if (!record_ || locked_ || asking_) return;
  if (awaySince_ && behind_ && !behind) behind_ = false;
  if (!awaySince_) {
    awaySince_ = clock_->epochMs();
    behind_ = behind;
  }
  stopTimer();
  const std::int64_t left = limitMs() - (clock_->epochMs() - *awaySince_);
  if (left > 0) {
    std::weak_ptr<AppLock> weak = weak_from_this();
    awayTimer_ = clock_->schedule(milliseconds(left), [weak] {
      if (auto lock = weak.lock()) {
        lock->awayTimer_.reset();
        lock->checkAway();
      }
    });
  } else {
    lockNow();
  }
}

void AppLock::checkAway() {
  if (!record_ || locked_ || !awaySince_) return;
  const std::int64_t gone = clock_->epochMs() - *awaySince_;
  if (gone < 0 || gone >= limitMs()) lockNow();
}

void AppLock::back() {
  if (!record_) return;
  stopTimer();
  checkAway();
  awaySince_.reset();
}

void AppLock::lockNow() {
  if (!record_ || locked_) return;
  locked_ = true;
  awaySince_.reset();
  stopTimer();
  notifyListeners();
}

void AppLock::stopTimer() {
  if (awayTimer_) clock_->cancel(*awayTimer_);
  awayTimer_.reset();
}

}  // namespace settings
