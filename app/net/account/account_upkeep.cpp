// Keeping the device and the account relay in agreement after start.
#include <ctime>

#include "app/net/account/account.h"
#include "app/net/account/account_error.h"
#include "app/net/account/moves.h"
#include "app/net/sealing/account_crypto.h"

namespace net {
namespace {

std::optional<AccountBackup> opened(const std::optional<base::Bytes>& packed) {
  if (!packed) return std::nullopt;
  return AccountBackup::unpack(*packed);
}

std::int64_t intOr0(const std::string& text) {
  try {
    return std::stoll(text);
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::string Account::today() const {
  const std::time_t seconds = static_cast<std::time_t>(clock_.epochMs() / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
  return buf;
}

std::vector<base::Json> Account::unionOf(const std::vector<base::Json>& first,
                                         const std::vector<base::Json>& second, const std::string& key) {
  std::vector<base::Json> out = first;
  std::set<std::string> seen;
  for (const auto& f : first)
    if (f.is_object() && f.contains(key) && f[key].is_string()) seen.insert(f[key].get<std::string>());
  for (const auto& e : second)
    if (e.is_object() && e.contains(key) && e[key].is_string() &&
        seen.insert(e[key].get<std::string>()).second)
      out.push_back(e);
  return out;
}

std::string Account::fingerprint() const {
  const AccountBackup filled = profiles_.fill(AccountBackup({}, ""), appStore());
  std::string out;
  bool first = true;
  for (const auto& f : filled.friends)
    if (f.is_object()) {
      out += (first ? "" : ",") + base::readString(f, "i");
      first = false;
    }
  out += "|";
  first = true;
  for (const auto& c : filled.circles)
    if (c.is_object()) {
      out += (first ? "" : ",") + base::readString(c, "s");
      first = false;
    }
  return out;
}

base::Task<bool> Account::resume() {
  try {
    const auto words = co_await keptWords();
    if (!words || signedIn()) co_return false;
    const std::string day = today();
    if (store().choice("acct_resumed") == day) co_return false;
    store().set("acct_resumed", day);
    if (!co_await relay_.hubMade()) co_return false;
    const AccountKeySet keys = co_await keysAside(*words);
    base::Json hello{{"dir", "acct-hello"}, {"a", keys.address}, {"d", device()}};
    const base::Json said = co_await relay_.ask(std::move(hello));
    if (!base::readTrue(said, "known") || signedIn()) co_return false;
    base::Json seed = signedRequest("acct-seed", "seed", keys);
    const base::Json answer = co_await relay_.ask(std::move(seed));
    if (base::readTrue(answer, "none") || !answer.contains("blob") || !answer["blob"].is_string())
      co_return false;
    const auto backup =
        opened(AccountCrypto::openWithSeed(answer["blob"].get<std::string>(), keys.seed, keys.address));
    if (!backup) co_return false;
    const NetKeys current = co_await currentIdentity();
    const auto scalar = base::fromHex(backup->identity);
    if (!scalar || current.id() != NetKeys::fromScalar(*scalar).id() || signedIn()) co_return false;
    keepHere(keys.address, backup->mode, base::readString(answer, "pw"));
    co_return true;
  } catch (...) {
    co_return false;
  }
}

base::Task<void> Account::check() {
  if (!signedIn() || checking_) co_return;
  checking_ = true;
  try {
    if (co_await relay_.hubMade()) {
      if (store().choice("acct_joined").empty()) store().set("acct_joined", std::to_string(clock_.epochMs()));
      const std::string address = *this->address();
      base::Json hello{{"dir", "acct-hello"}, {"a", address}, {"d", device()}};
      const std::string hub = relay_.hubId();
      if (!hub.empty()) hello["h"] = hub;
      const base::Json said = co_await relay_.ask(std::move(hello));
      const bool known = base::readTrue(said, "known");
      if (said.contains("moved") && said["moved"].is_object()) {
        const base::Json move = said["moved"].value("move", base::Json());
        Moves::take(move, move.is_object() ? base::readString(move, "o") : std::string());
      } else if (!known) {
        const bool accountThere = !said.contains("account") || base::readTrue(said, "account");
        const bool standalone = profiles_.standalone && profiles_.standalone();
        if (standalone && removalProven(said.value("removed", base::Json()), address, device(), joinedAt())) {
          signedOutElsewhere = true;
          co_await wipe("removed");
        } else if (standalone ? base::readTrue(said, "account") : accountThere) {
          signedOutElsewhere = true;
          co_await forgetHere();
        } else if (!notOnRelay) {
          notOnRelay = true;
          notify();
        }
      } else {
        if (!base::readTrue(said, "hm")) {
          try {
            const AccountKeySet k = co_await keys();
            co_await addDevice(k);
          } catch (...) {
          }
        }
        if (notOnRelay) {
          notOnRelay = false;
          notify();
        }
        co_await takeIn();
        co_await refresh();
        keepInStep();
      }
    }
  } catch (...) {
  }
  checking_ = false;
}

base::Task<bool> Account::takeIn() {
  try {
    if (!signedIn() || clock_.epochMs() - intOr0(store().choice("acct_taken")) < 600'000) co_return false;
    const AccountKeySet k = co_await keys();
    if (k.address != *address()) co_return false;
    base::Json seed = signedRequest("acct-seed", "seed", k);
    const base::Json answer = co_await relay_.ask(std::move(seed));
    if (!answer.contains("blob") || !answer["blob"].is_string()) co_return false;
    const auto backup =
        opened(AccountCrypto::openWithSeed(answer["blob"].get<std::string>(), k.seed, k.address));
    if (!backup) co_return false;
    store().set("acct_taken", std::to_string(clock_.epochMs()));
    profiles_.takeIn(*backup, appStore());
    co_return true;
  } catch (...) {
    co_return false;
  }
}

base::Task<bool> Account::refresh(bool force) {
  if (!signedIn()) co_return false;
  const std::string day = today();
  if (!force && store().choice("acct_refreshed") == day) co_return false;
  const auto words = co_await keptWords();
  const auto kept = co_await port_.secretRead("account_pwkey");
  const auto key = kept ? PasswordKey::fromJson(*kept) : std::nullopt;
  if (!words || !key) co_return false;
  co_return co_await reseal(*words, *key, *address(), day);
}

base::Task<bool> Account::reseal(Words words, PasswordKey key, std::string address, std::string day) {
  const AccountKeySet k = co_await keysAside(words);
  if (k.address != address) co_return false;
  const NetKeys identity = co_await currentIdentity();
  AccountBackup::Named named;
  named.mode = mode();
  const AccountBackup fresh =
      profiles_.fill(AccountBackup(words, base::toHex(identity.scalar()), named), appStore());
  base::Json seed = signedRequest("acct-seed", "seed", k);
  const base::Json answer = co_await relay_.ask(std::move(seed));
  std::optional<AccountBackup> keptBackup;
  if (answer.contains("blob") && answer["blob"].is_string()) {
    keptBackup = opened(AccountCrypto::openWithSeed(answer["blob"].get<std::string>(), k.seed, k.address));
    // A backup this device cannot read is never overwritten.
    if (!keptBackup) co_return false;
  }
  AccountBackup merged = fresh;
  if (keptBackup) {
    std::set<std::string> gone;
    if (auto g = base::parseJson(store().choice("circles_gone", "[]")); g && g->is_array())
      for (const auto& v : *g)
        if (v.is_string()) gone.insert(v.get<std::string>());
    std::vector<base::Json> keptCircles;
    for (const auto& c : keptBackup->circles)
      if (!(c.is_object() && gone.contains(base::readString(c, "s")))) keptCircles.push_back(c);
    merged.circles = unionOf(fresh.circles, keptCircles, "s");
    merged.friends = unionOf(fresh.friends, keptBackup->friends, "i");
  }
  std::string sealed;
  bool tooBig = false;
  try {
    sealed = co_await put(k, identity, merged, key);
  } catch (const AccountError& e) {
    if (!keptBackup || std::string(e.what()).find("too big") == std::string::npos) throw;
    tooBig = true;
  }
  if (tooBig) sealed = co_await put(k, identity, fresh, key);
  store().set("acct_sealed", sealed);
  store().set("acct_refreshed", day);
  co_return true;
}

void Account::keepInStep() {
  if (stepTimer_.isActive()) return;
  stepTimer_ = base::Timer::periodic(
      std::chrono::seconds(1800), [this] { inStep(); }, clock_);
}

base::Task<void> Account::inStep() {
  if (!signedIn()) co_return;
  try {
    co_await takeIn();
    const std::string print = fingerprint();
    if (print != lastPrint_) {
      const bool put = co_await refresh(lastPrint_.has_value());
      if (put || !lastPrint_) lastPrint_ = print;
    }
  } catch (...) {
  }
}

base::Task<void> Account::listHereAgain() {
  const auto address = this->address();
  if (!address) throw AccountError("This device is not signed in.");
  const auto words = co_await keptWords();
  if (!words) throw AccountError("This device's copy of the account can't be read. Sign in again.");
  const auto kept = co_await port_.secretRead("account_pwkey");
  const auto key = kept ? PasswordKey::fromJson(*kept) : std::nullopt;
  if (!key)
    throw AccountError("Show your recovery words once (above, after your password), then try this again.");
  const AccountKeySet k = co_await keysAside(*words);
  if (k.address != *address) throw AccountError("That backup is not this account's.");
  if (!co_await reseal(*words, *key, *address, today()))
    throw AccountError("Your account could not be put on this relay just now. Try again in a while.");
  co_await addDevice(k);
  notOnRelay = false;
  signedOutElsewhere = false;
  notify();
}

}  // namespace net
