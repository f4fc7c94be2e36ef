#include "app/net/account/recovery.h"

#include "app/net/account/account_error.h"
#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/keys_signer.h"

namespace net {
namespace {

Words splitSpaces(const std::string& text) {
  Words out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(' ', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string joined(const Words& words) {
  std::string out;
  for (const auto& w : words)
    out += (out.empty() ? "" : " ") + w;
  return out;
}

std::set<std::string> setOf(const base::Json& record, const char* key) {
  std::set<std::string> out;
  if (const auto it = record.find(key); it != record.end() && it->is_array())
    for (const auto& v : *it)
      if (v.is_string()) out.insert(v.get<std::string>());
  return out;
}

std::optional<int> intOf(const base::Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
}

NetKeys keysOfHex(const std::string& hex) {
  const auto scalar = base::fromHex(hex);
  if (!scalar) throw AccountError("This device's copy of the account can't be read. Sign in again.");
  return NetKeys::fromScalar(*scalar);
}

}  // namespace

base::Task<TellCount> AppRecoveryWorld::tellFriends(base::Json move, std::set<std::string>& told) {
  co_return co_await friends(std::move(move), told);
}

base::Task<TellCount> AppRecoveryWorld::tellCircles(std::shared_ptr<NetSigner> oldSigner, base::Json move,
                                                    std::set<std::string>& told) {
  if (!circles) co_return TellCount{};
  co_return co_await circles(std::move(oldSigner), std::move(move), told);
}

base::Task<bool> AppRecoveryWorld::forgetComputers() {
  co_return true;
}

base::Task<bool> AppRecoveryWorld::copyDrive(Words oldWords, Words newWords, base::Json& state) {
  if (!drive) {
    state["of"] = 0;
    state["copied"] = 0;
    state["done"] = true;
    co_return true;
  }
  co_return co_await drive(std::move(oldWords), std::move(newWords), state);
}

void AppRecoveryWorld::wipeIdentityKeys() {
  try {
    if (wipeForwardSecrecy) wipeForwardSecrecy();
  } catch (...) {
  }
  try {
    if (wipeCircleKeys) wipeCircleKeys();
  } catch (...) {
  }
}

Recovery::Recovery(Account& account, AccountPort& port, RecoveryWorld& world, MoveLedger* ledger,
                   base::Clock& clock)
    : account_(account), port_(port), world_(world), ledger_(ledger), clock_(clock) {}

bool Recovery::underway() const {
  return record_ && base::readString(*record_, "step") != "done";
}

std::optional<std::string> Recovery::whyNot() const {
  if (!account_.signedIn()) return "Sign in to your account first.";
  if (paired && paired())
    return "This computer is the same you as your phone: start over on your phone, and pair this computer "
           "again "
           "after.";
  if (underway()) return "You're starting over already.";
  return std::nullopt;
}

std::optional<RecoveryProgress> Recovery::progress() const {
  if (!record_) return std::nullopt;
  const base::Json& r = *record_;
  RecoveryProgress p;
  const std::string step = base::readString(r, "step");
  p.done = step == "done";
  p.switched = step != "made";
  if (const auto it = r.find("relay"); it != r.end() && it->is_string()) p.relay = it->get<std::string>();
  p.friendsTold = static_cast<int>(setOf(r, "friends").size());
  p.friendsOf = intOf(r, "friendsOf");
  p.circlesTold = static_cast<int>(setOf(r, "circles").size());
  p.circlesOf = intOf(r, "circlesOf");
  p.computersForgotten = base::readTrue(r, "computers");
  const base::Json drive = r.value("drive", base::Json::object());
  if (drive.is_object()) {
    p.filesCopied = intOf(drive, "copied").value_or(0);
    p.filesOf = intOf(drive, "of");
    p.driveDone = base::readTrue(drive, "done");
  }
  return p;
}

base::Task<void> Recovery::keep() {
  // Made before the await: GCC mishandles temporaries of a conditional inside one.
  std::string text;
  if (record_) text = base::compact(*record_);
  co_await port_.secretKeep("recovery", std::move(text));
  changed_.add(0);
}

base::Task<bool> Recovery::begin(AccountDraft newAccount, std::string password) {
  if (const auto why = whyNot()) throw AccountError(*why);
  if (password.size() < 10) throw AccountError("A password is at least 10 characters.");
  const auto words = co_await account_.keptWords();
  const std::string address = *account_.address();
  if (!words) throw AccountError("This device's copy of the account can't be read. Sign in again.");
  const AccountKeySet oldKeys = co_await Account::keysAside(*words);
  if (oldKeys.address != address)
    throw AccountError("This device's copy of the account can't be read. Sign in again.");
  if (joined(newAccount.words) == joined(*words))
    throw AccountError("Those are your words now: new ones are needed.");
  const NetKeys oldIdentity = co_await account_.currentIdentity();
  const AccountKeySet newKeys = co_await Account::keysAside(newAccount.words);
  const NetKeys newIdentity = AccountCrypto::identityOf(newKeys.seed);
  const PasswordKey passwordKey = co_await PasswordKey::make(std::move(password));
  const MoveStatement move = co_await MoveStatement::make(std::make_shared<KeysSigner>(oldIdentity),
                                                          std::make_shared<KeysSigner>(newIdentity),
                                                          account_.device(), clock_.epochMs());
  base::Json r;
  r["v"] = 1;
  r["step"] = "made";
  r["at"] = clock_.epochMs();
  r["ow"] = joined(*words);
  r["oa"] = address;
  r["oi"] = base::toHex(oldIdentity.scalar());
  r["od"] = account_.device();
  r["nw"] = joined(newAccount.words);
  r["na"] = newKeys.address;
  r["ni"] = base::toHex(newIdentity.scalar());
  r["pk"] = passwordKey.toJson();
  r["mv"] = base::Json::parse(move.toJson().dump());
  r["friends"] = base::Json::array();
  r["circles"] = base::Json::array();
  r["drive"] = base::Json::object();
  record_ = std::move(r);
  co_await keep();
  co_return co_await switchOver();
}

base::Task<bool> Recovery::switchOver() {
  const Words words = splitSpaces(base::readString(*record_, "nw"));
  const AccountKeySet keys = co_await Account::keysAside(words);
  const NetKeys identity = keysOfHex(base::readString(*record_, "ni"));
  const auto passwordKey = PasswordKey::fromJson(base::readString(*record_, "pk"));
  if (!passwordKey) throw AccountError("This device's copy of the account can't be read. Sign in again.");
  AccountBackup::Named named;
  named.mode = "seed";
  const AccountBackup backup = account_.profiles_.fill(
      AccountBackup(words, base::toHex(identity.scalar()), named), account_.appStore());
  const std::string sealed = co_await account_.put(keys, identity, backup, *passwordKey);
  account_.newDevice();
  co_await account_.addDevice(keys);
  world_.wipeIdentityKeys();
  co_await account_.keepKeys(words, *passwordKey);
  account_.store().set("acct_pw_auto", "");
  account_.keepHere(keys.address, "seed", sealed);
  co_await port_.identityImport(identity.scalar(), identity.publicKey());
  (*record_)["step"] = "switched";
  co_await keep();
  co_return co_await account_.restart();
}

base::Task<void> Recovery::start() {
  record_.reset();
  try {
    const auto text = co_await port_.secretRead("recovery");
    if (text && !text->empty())
      if (auto parsed = base::parseJson(*text); parsed && parsed->is_object()) record_ = std::move(*parsed);
  } catch (...) {
  }
  changed_.add(0);
  if (underway()) arm(firstAfter);
}

void Recovery::arm(base::Millis after) {
  timer_ = base::Timer(
      after, [this] { turn(); }, clock_);
}

base::Task<void> Recovery::turn() {
  std::exception_ptr failed;
  try {
    co_await run();
  } catch (...) {
    failed = std::current_exception();
  }
  timer_.cancel();
  if (underway()) arm(every);
  if (failed) std::rethrow_exception(failed);
}

base::Task<void> Recovery::run() {
  if (running_) co_return;
  running_ = true;
  std::exception_ptr failed;
  try {
    if (record_ && base::readString(*record_, "step") != "done") {
      if (base::readString(*record_, "step") == "made") {
        co_await switchOver();
      } else {
        const auto move = MoveStatement::check(record_->value("mv", base::Json()), MoveLedger::kYear9999);
        if (move) {
          const NetKeys current = co_await account_.currentIdentity();
          if (current.id() != move->newId) {
            (*record_)["problem"] = "other";
            co_await finish();
          } else if (co_await tellRelay()) {
            if (ledger_) ledger_->take(*move);
            if (world_.ready()) {
              base::Json mv = base::Json::parse(move->toJson().dump());
              std::set<std::string> friends = setOf(*record_, "friends");
              const TellCount f = co_await world_.tellFriends(mv, friends);
              (*record_)["friends"] = friends;
              (*record_)["friendsOf"] = f.of;
              std::set<std::string> circles = setOf(*record_, "circles");
              const auto oldSigner =
                  std::make_shared<KeysSigner>(keysOfHex(base::readString(*record_, "oi")));
              const TellCount c = co_await world_.tellCircles(oldSigner, mv, circles);
              (*record_)["circles"] = circles;
              (*record_)["circlesOf"] = c.of;
              if (!base::readTrue(*record_, "computers") && co_await world_.forgetComputers())
                (*record_)["computers"] = true;
              base::Json drive = record_->value("drive", base::Json::object());
              const bool moved =
                  co_await world_.copyDrive(splitSpaces(base::readString(*record_, "ow")),
                                            splitSpaces(base::readString(*record_, "nw")), drive);
              (*record_)["drive"] = drive;
              co_await keep();
              if (static_cast<int>(friends.size()) >= f.of && static_cast<int>(circles.size()) >= c.of &&
                  base::readTrue(*record_, "computers") && moved)
                co_await finish();
            }
          }
        }
      }
    }
  } catch (...) {
    failed = std::current_exception();
  }
  running_ = false;
  if (failed) std::rethrow_exception(failed);
}

base::Task<bool> Recovery::tellRelay() {
  base::Json& r = *record_;
  if (!r.contains("relay")) {
    base::Json ask{{"dir", "move"}, {"move", r["mv"]}};
    const base::Json answer = co_await account_.relay_.ask(std::move(ask));
    if (base::readTrue(answer, "ok")) {
      r["relay"] = base::readTrue(answer, "contested") ? "contested" : "ok";
      r["listed"] = base::readTrue(answer, "listed");
    } else {
      const std::string err = base::readString(answer, "err");
      if (err == "late" || err == "taken") {
        r["relay"] = "beaten";
      } else {
        r["problem"] = err;
        co_await keep();
        co_return false;
      }
    }
    co_await keep();
  }
  if (!r.contains("acct")) {
    if (base::readString(r, "relay") == "beaten") {
      r["acct"] = "skipped";
    } else {
      const AccountKeySet oldKeys = co_await Account::keysAside(splitSpaces(base::readString(r, "ow")));
      const AccountKeySet newKeys = co_await Account::keysAside(splitSpaces(base::readString(r, "nw")));
      base::OrderedJson body;
      body["op"] = "move";
      body["a"] = base::readString(r, "oa");
      body["to"] = base::readString(r, "na");
      body["by"] = account_.relay_.hubId();
      body["at"] = clock_.epochMs();
      body["move"] = base::OrderedJson::parse(r["mv"].dump());
      const std::string text = base::compact(body);
      base::Json request{{"dir", "acct-move"},
                         {"body", text},
                         {"sig", base::toHex(AccountCrypto::sign(oldKeys.key, base::bytesOf(text)))},
                         {"sig2", base::toHex(AccountCrypto::sign(newKeys.key, base::bytesOf(text)))}};
      co_await account_.relay_.ask(std::move(request));
      r["acct"] = "ok";
    }
    co_await keep();
  }
  co_return true;
}

base::Task<void> Recovery::finish() {
  for (const char* key : {"ow", "oi", "nw", "ni", "pk"})
    record_->erase(key);
  (*record_)["step"] = "done";
  (*record_)["done"] = clock_.epochMs();
  timer_.cancel();
  co_await keep();
}

base::Task<void> Recovery::dismiss() {
  if (underway() || !record_) co_return;
  record_.reset();
  co_await keep();
}

}  // namespace net
