// Making an account, signing in, and the password's operations.
#include "app/net/account/account.h"
#include "app/net/account/account_error.h"
#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/net_crypto.h"
#include "base/run_aside.h"

namespace net {
namespace {

constexpr const char* kUnreadable = "That account could not be read.";
constexpr const char* kWrongPassword = "That password isn't right.";
constexpr const char* kNotThis = "That backup is not this account's.";
constexpr const char* kNotSignedIn = "This device is not signed in.";
constexpr const char* kNeedsCode = "A code texted to the account's number is needed.";

std::string tidyHandle(std::string name) {
  const auto first = name.find_first_not_of(" \t\r\n");
  const auto last = name.find_last_not_of(" \t\r\n");
  name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!name.empty() && name[0] == '@') name.erase(0, 1);
  return name;
}

std::optional<AccountBackup> opened(const std::optional<base::Bytes>& packed) {
  if (!packed) return std::nullopt;
  return AccountBackup::unpack(*packed);
}

NetKeys identityOfBackup(const AccountBackup& backup) {
  const auto scalar = base::fromHex(backup.identity);
  if (!scalar) throw AccountError(kUnreadable);
  return NetKeys::fromScalar(*scalar);
}

}  // namespace

AccountDraft Account::draft() const {
  Words words = AccountCrypto::newWords();
  std::string address = keysOf(words).address;
  return AccountDraft{std::move(words), std::move(address)};
}

base::Task<bool> Account::create(AccountDraft draft, std::string password) {
  const AccountKeySet keys = co_await keysAside(draft.words);
  const bool fresh = profiles_.fresh(store());
  std::optional<NetKeys> identity;
  if (fresh)
    identity = AccountCrypto::identityOf(keys.seed);
  else
    identity = co_await currentIdentity();
  AccountBackup::Named named;
  named.mode = fresh ? "seed" : "bound";
  AccountBackup base(draft.words, base::toHex(identity->scalar()), named);
  const AccountBackup backup = profiles_.fill(base, appStore());
  const PasswordKey passwordKey = co_await PasswordKey::make(std::move(password));
  const std::string sealed = co_await put(keys, *identity, backup, passwordKey);
  newDevice();
  bool added = false;
  try {
    co_await addDevice(keys);
    added = true;
  } catch (const AccountError&) {
  }
  if (!added) {
    co_await base::sleep(addAgainAfter, clock_);
    try {
      co_await addDevice(keys);
      added = true;
    } catch (const AccountError&) {
    }
  }
  if (!added)
    throw AccountError(
        "Your account was made, but this device couldn't be added to it just now. Sign in to it with your "
        "username and password in Settings \u203A Me.");
  co_await keepKeys(draft.words, passwordKey);
  keepHere(keys.address, backup.mode, sealed);
  if (fresh) co_await port_.identityImport(identity->scalar(), identity->publicKey());
  co_return fresh;
}

base::Task<bool> Account::createWithoutPassword(AccountDraft draft) {
  // Never shown or kept: the kept password key opens the backup until the user chooses a password.
  std::string password = base::toHex(NetCrypto::randomBytes(24));
  store().set("acct_pw_auto", "yes");
  std::exception_ptr failed;
  bool fresh = false;
  try {
    fresh = co_await create(std::move(draft), std::move(password));
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    if (!signedIn()) store().set("acct_pw_auto", "");
    std::rethrow_exception(failed);
  }
  co_return fresh;
}

base::Task<AccountRestore> Account::signInWithPassword(std::string username, std::string password,
                                                       std::optional<std::string> code,
                                                       std::optional<std::string> number) {
  const std::string name = tidyHandle(username);
  base::Json find{{"dir", "acct-find"}, {"name", name}};
  const base::Json found = co_await relay_.ask(std::move(find));
  if (base::readTrue(found, "none")) throw AccountNotFound("No account has that username.");
  const bool phone = base::readTrue(found, "phone");
  if (phone && !code) throw AccountNeedsCode(kNeedsCode);
  const base::Json kdf = found.value("kdf", base::Json());
  const auto m = kdf.is_object() ? base::readInt(kdf, "m") : std::nullopt;
  const auto t = kdf.is_object() ? base::readInt(kdf, "t") : std::nullopt;
  // Lower costs than a new key's are refused: a relay must not make guessing cheaper.
  if (!m || !t || *m < PasswordKey::newMemory || *t < PasswordKey::newPasses) throw AccountError(kUnreadable);
  const auto passwordKey = co_await PasswordKey::forKdf(kdf, password);
  if (!passwordKey) throw AccountError(kUnreadable);
  base::Json get{{"dir", "acct-get"}, {"name", name}};
  if (number) get["number"] = *number;
  if (code) get["code"] = *code;
  get["auth"] = base::toHex(passwordKey->auth());
  const base::Json answer = co_await relay_.ask(get);
  const auto blob = answer.find("blob");
  if (blob == answer.end() || !blob->is_string()) {
    if (base::readTrue(answer, "phone")) throw AccountNeedsCode(kNeedsCode);
    throw AccountError(kUnreadable);
  }
  const std::string address = AccountCrypto::checksummed(base::readString(answer, "a"));
  const auto backup =
      opened(AccountCrypto::openWithPasswordKey(blob->get<std::string>(), *passwordKey, address));
  if (!backup) throw AccountError(kWrongPassword);
  const AccountKeySet keys = co_await keysAside(backup->words);
  if (keys.address != address) throw AccountError(kNotThis);
  co_return AccountRestore{address, *backup, blob->get<std::string>(), true, *passwordKey};
}

base::Task<void> Account::textCode(std::string username, std::string number) {
  base::Json request{{"dir", "acct-text"}, {"name", tidyHandle(username)}, {"number", number}};
  co_await relay_.ask(std::move(request));
}

base::Task<AccountRestore> Account::signInWithWords(Words words) {
  if (!AccountCrypto::validWords(words))
    throw AccountError("Those words don't add up. Check each one, and their order.");
  const AccountKeySet keys = co_await keysAside(words);
  base::Json request = signedRequest("acct-seed", "seed", keys);
  const base::Json answer = co_await relay_.ask(std::move(request));
  if (base::readTrue(answer, "none")) {
    AccountBackup backup(words, base::toHex(AccountCrypto::identityOf(keys.seed).scalar()));
    co_return AccountRestore{keys.address, backup, std::nullopt, false, std::nullopt};
  }
  const auto backup =
      opened(AccountCrypto::openWithSeed(base::readString(answer, "blob"), keys.seed, keys.address));
  if (!backup) throw AccountError("The backup kept for these words could not be opened.");
  const auto pw = answer.find("pw");
  std::optional<std::string> sealed;
  if (pw != answer.end() && pw->is_string()) sealed = pw->get<std::string>();
  co_return AccountRestore{keys.address, *backup, sealed, true, std::nullopt};
}

base::Task<bool> Account::wouldChangeIdentity(AccountRestore restore) {
  try {
    const NetKeys current = co_await currentIdentity();
    co_return current.id() != identityOfBackup(restore.backup).id();
  } catch (...) {
    co_return true;
  }
}

base::Task<bool> Account::finish(AccountRestore restore, std::optional<std::string> password) {
  const AccountKeySet keys = co_await keysAside(restore.backup.words);
  const NetKeys identity = identityOfBackup(restore.backup);
  std::string sealed;
  std::optional<PasswordKey> passwordKey;
  if (!restore.found || !restore.sealed) {
    if (!password) throw AccountError("Choose a password to keep a backup.");
    passwordKey = co_await PasswordKey::make(*password);
    sealed = co_await put(keys, identity, restore.backup, *passwordKey);
  } else {
    sealed = *restore.sealed;
    passwordKey = restore.passwordKey;
  }
  newDevice();
  co_await addDevice(keys);
  co_await keepKeys(restore.backup.words, passwordKey);
  try {
    const NetKeys current = co_await currentIdentity();
    const bool nobody = !profiles_.friends || profiles_.friends().empty();
    if (!(profiles_.paired && profiles_.paired()) && nobody && current.id() != identity.id())
      co_await port_.secretKeep("was_key", base::toHex(current.scalar()));
  } catch (...) {
  }
  co_await port_.identityImport(identity.scalar(), identity.publicKey());
  profiles_.apply(restore.backup, appStore());
  keepHere(keys.address, restore.backup.mode, sealed);
  co_return co_await port_.restart();
}

base::Task<Words> Account::revealWords(std::string password) {
  const auto address = this->address();
  if (!address) throw AccountError(kNotSignedIn);
  const std::string sealed = store().choice("acct_sealed");
  const auto key = co_await PasswordKey::forBlob(sealed, std::move(password));
  if (!key) throw AccountError(kWrongPassword);
  const auto backup = opened(AccountCrypto::openWithPasswordKey(sealed, *key, *address));
  if (!backup) throw AccountError(kWrongPassword);
  co_await port_.secretKeep("account_pwkey", key->toJson());
  co_return backup->words;
}

base::Task<void> Account::changePassword(std::string oldPassword, std::string newPassword) {
  const auto address = this->address();
  if (!address) throw AccountError(kNotSignedIn);
  const auto packed = co_await AccountCrypto::openWithPassword(store().choice("acct_sealed"),
                                                               std::move(oldPassword), *address);
  const auto backup = opened(packed);
  if (!backup) throw AccountError(kWrongPassword);
  const AccountKeySet keys = co_await keysAside(backup->words);
  const NetKeys identity = identityOfBackup(*backup);
  const PasswordKey key = co_await PasswordKey::make(std::move(newPassword));
  const std::string sealed = co_await put(keys, identity, profiles_.fill(*backup, appStore()), key);
  store().set("acct_sealed", sealed);
  co_await port_.secretKeep("account_pwkey", key.toJson());
  notify();
}

base::Task<void> Account::setPassword(std::string password) {
  const auto address = this->address();
  if (!address) throw AccountError(kNotSignedIn);
  const auto words = co_await keptWords();
  if (!words || !noPasswordYet())
    throw AccountError("Change your password from its own page, after the one now.");
  const AccountKeySet keys = co_await keysAside(*words);
  if (keys.address != *address) throw AccountError(kNotThis);
  const NetKeys identity = co_await currentIdentity();
  AccountBackup::Named named;
  named.mode = store().choice("acct_mode", "bound");
  AccountBackup base(*words, base::toHex(identity.scalar()), named);
  const PasswordKey key = co_await PasswordKey::make(std::move(password));
  const std::string sealed = co_await put(keys, identity, profiles_.fill(base, appStore()), key);
  store().set("acct_sealed", sealed);
  store().set("acct_pw_auto", "");
  co_await port_.secretKeep("account_pwkey", key.toJson());
  notify();
}

base::Task<AccountKeys> Account::keysWith(std::string password) {
  const auto address = this->address();
  if (!address) throw AccountError(kNotSignedIn);
  const std::string sealed = store().choice("acct_sealed");
  const auto key = co_await PasswordKey::forBlob(sealed, std::move(password));
  if (!key) throw AccountError(kWrongPassword);
  const auto backup = opened(AccountCrypto::openWithPasswordKey(sealed, *key, *address));
  if (!backup) throw AccountError(kWrongPassword);
  const AccountKeySet keys = co_await keysAside(backup->words);
  if (keys.address != *address) throw AccountError(kNotThis);
  co_return AccountKeys{keys, backup->words, *key};
}

}  // namespace net
