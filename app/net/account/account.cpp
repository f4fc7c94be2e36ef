#include "app/net/account/account.h"

#include "app/net/account/account_error.h"
#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/net_crypto.h"
#include "base/run_aside.h"

namespace net {
namespace {

std::vector<std::string> splitSpaces(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(' ', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string joined(const Words& words) {
  std::string out;
  for (const auto& w : words)
    out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

Account::Account(HubAccountRelay& relay, AccountPort& port, AppAccountProfiles& profiles, base::Clock& clock)
    : relay_(relay), port_(port), profiles_(profiles), clock_(clock) {}

void Account::start(MeStore& store) {
  store_ = &store;
  notify();
  if (signedIn())
    check();
  else
    resume();
}

void Account::stop() {
  if (!appStore()) return;
  stepTimer_.cancel();
  lastPrint_.reset();
  noStore_.values.clear();
  store_ = &noStore_;
  notify();
}

std::optional<std::string> Account::address() const {
  std::string a = store().choice("acct_address");
  return a.empty() ? std::nullopt : std::optional<std::string>(a);
}

std::int64_t Account::joinedAt() const {
  try {
    return std::stoll(store().choice("acct_joined"));
  } catch (...) {
    return 0;
  }
}

std::string Account::device() {
  const std::string kept = store().choice("acct_device");
  return kept.size() == 32 ? kept : newDevice();
}

std::string Account::newDevice() {
  const std::string id = base::toHex(NetCrypto::randomBytes(16));
  store().set("acct_device", id);
  return id;
}

base::Task<std::optional<Words>> Account::keptWords() {
  const auto text = co_await port_.secretRead("account_words");
  if (!text || text->empty()) co_return std::nullopt;
  Words words = splitSpaces(*text);
  if (!AccountCrypto::validWords(words)) co_return std::nullopt;
  co_return words;
}

base::Task<std::optional<Words>> Account::wordsForNewDevice() {
  if (!signedIn()) co_return std::nullopt;
  co_return co_await keptWords();
}

base::Task<std::optional<Words>> Account::wordsWithoutPassword() {
  if (!noPasswordYet()) co_return std::nullopt;
  co_return co_await keptWords();
}

AccountKeySet Account::keysOf(const Words& words) {
  AccountKeySet out;
  out.seed = AccountCrypto::seedOf(words);
  out.key = AccountCrypto::derive(
      out.seed, {AccountCrypto::hardened + 44, AccountCrypto::hardened + 60, AccountCrypto::hardened, 0, 0});
  out.address = AccountCrypto::addressOf(AccountCrypto::publicOf(out.key));
  return out;
}

base::Task<AccountKeySet> Account::keysAside(Words words) {
  // Not a coroutine: the worker gets its own copy of the words.
  return base::runAside([words = std::move(words)] { return keysOf(words); });
}

base::Task<AccountKeySet> Account::keys() {
  const auto words = co_await keptWords();
  if (!words || !signedIn())
    throw AccountError("This device's copy of the account can't be read. Sign in again.");
  // The seed's PBKDF2 stays off the UI thread.
  co_return co_await keysAside(*words);
}

void Account::keepHere(const std::string& address, const std::string& mode, const std::string& sealed) {
  store().set("acct_address", address);
  store().set("acct_mode", mode);
  store().set("acct_sealed", sealed);
  store().set("acct_joined", std::to_string(clock_.epochMs()));
  if (!store().choice("acct_note").empty()) store().set("acct_note", "");
  notify();
}

base::Task<void> Account::keepKeys(Words words, std::optional<PasswordKey> passwordKey) {
  co_await port_.secretKeep("account_words", joined(words));
  if (passwordKey) co_await port_.secretKeep("account_pwkey", passwordKey->toJson());
}

base::Json Account::signedRequest(const std::string& kind, const std::string& op, const AccountKeySet& keys,
                                  const base::OrderedJson& extra) const {
  base::OrderedJson body;
  body["op"] = op;
  body["a"] = keys.address;
  body["by"] = relay_.hubId();
  body["at"] = clock_.epochMs();
  for (const auto& [k, v] : extra.items())
    body[k] = v;
  const std::string text = base::compact(body);
  return base::Json{{"dir", kind},
                    {"body", text},
                    {"sig", base::toHex(AccountCrypto::sign(keys.key, base::bytesOf(text)))}};
}

base::Task<std::string> Account::put(AccountKeySet keys, NetKeys identity, AccountBackup backup,
                                     PasswordKey key) {
  const base::Bytes packed = backup.pack();
  const std::string pw = AccountCrypto::sealWithPasswordKey(packed, key, keys.address);
  const std::string seed = AccountCrypto::sealWithSeed(packed, keys.seed, keys.address);
  base::OrderedJson extra;
  extra["id"] = identity.id();
  extra["key"] = base::toBase64(identity.publicKey());
  extra["bind"] = base::toBase64(AccountCrypto::bindProof(identity, keys.address));
  extra["pw"] = pw;
  extra["pwv"] = key.verifier();
  extra["seed"] = seed;
  try {
    co_await relay_.ask(signedRequest("acct-put", "put", keys, extra));
    co_return pw;
  } catch (const AccountUnanswered&) {
  }
  // Built again: a new time and signature, so the relay does not take it for a replay.
  co_await relay_.ask(signedRequest("acct-put", "put", keys, extra));
  co_return pw;
}

base::Task<std::vector<AccountDevice>> Account::addDevice(AccountKeySet keys) {
  base::OrderedJson add;
  add["d"] = device();
  add["n"] = profiles_.deviceName();
  add["p"] = "linux";
  const std::string hub = relay_.hubId();
  if (!hub.empty()) add["h"] = hub;
  base::OrderedJson extra;
  extra["add"] = add;
  const base::Json answer = co_await relay_.ask(signedRequest("acct-devices", "devices", keys, extra));
  co_return AccountDevice::list(answer.value("list", base::Json()), device());
}

base::Task<std::vector<AccountDevice>> Account::devices(std::optional<AccountKeys> given) {
  AccountKeySet k;
  if (given)
    k = given->keys;
  else
    k = co_await keys();
  const base::Json answer = co_await relay_.ask(signedRequest("acct-devices", "devices", k));
  co_return AccountDevice::list(answer.value("list", base::Json()), device());
}

base::Task<std::vector<AccountDevice>> Account::removeDevice(std::string deviceId,
                                                             std::optional<AccountKeys> given) {
  AccountKeySet k;
  if (given)
    k = given->keys;
  else
    k = co_await keys();
  base::OrderedJson extra;
  extra["remove"] = deviceId;
  const base::Json answer = co_await relay_.ask(signedRequest("acct-devices", "devices", k, extra));
  co_return AccountDevice::list(answer.value("list", base::Json()), device());
}

bool Account::removalProven(const base::Json& removed, const std::string& address, const std::string& device,
                            std::int64_t joinedAt) {
  try {
    if (!removed.is_object()) return false;
    const auto body = removed.find("body");
    const auto sig = removed.find("sig");
    if (body == removed.end() || sig == removed.end() || !body->is_string() || !sig->is_string())
      return false;
    const auto sigBytes = base::fromHex(sig->get<std::string>());
    if (!sigBytes || sigBytes->size() != 65) return false;
    base::Bytes normal = *sigBytes;
    if (normal[64] < 27) normal[64] = static_cast<std::uint8_t>(normal[64] + 27);
    const auto signer = AccountCrypto::signer(base::bytesOf(body->get<std::string>()), normal);
    if (!signer || lower(*signer) != lower(address)) return false;
    const auto parsed = base::parseJson(body->get<std::string>());
    if (!parsed || !parsed->is_object()) return false;
    const auto at = parsed->find("at");
    return base::readString(*parsed, "op") == "devices" &&
           lower(base::readString(*parsed, "a")) == lower(address) && parsed->contains("remove") &&
           (*parsed)["remove"] == device && at != parsed->end() && at->is_number() &&
           at->get<double>() >= static_cast<double>(joinedAt - 600'000);
  } catch (...) {
    return false;
  }
}

base::Task<std::optional<std::string>> Account::vouchesFor(std::string address, std::string device,
                                                           std::string hubId) {
  if (address.empty() || hubId.empty()) co_return std::nullopt;
  base::Json hello{{"dir", "acct-hello"}, {"a", address}, {"d", device}, {"h", hubId}};
  try {
    // The raced task is held here: the time limit keeps only a weak hold on it.
    base::Task<base::Json> asking = relay_.ask(std::move(hello));
    base::Task<base::Json> limited = base::timeout(asking, base::Millis(10'000), clock_);
    const base::Json answer = co_await limited;
    if (!base::readTrue(answer, "known") || !base::readTrue(answer, "hm")) co_return std::nullopt;
    const auto n = answer.find("n");
    co_return n != answer.end() && n->is_string() ? n->get<std::string>() : std::string();
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<NetKeys> Account::currentIdentity() {
  const base::Bytes scalar = co_await port_.identityExport();
  co_return NetKeys::fromScalar(scalar);
}

}  // namespace net
