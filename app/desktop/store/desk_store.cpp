#include "app/desktop/store/desk_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "base/failure.h"
#include "base/private_file.h"

namespace desktop {
namespace fs = std::filesystem;
namespace {

constexpr const char* kPairingFile = "pairing.json";
constexpr const char* kPrefsFile = "prefs.json";
constexpr const char* kKeyAccount = "pairing-key";
constexpr const char* kLinkAccount = "pairing-link";
constexpr const char* kFolderName = "zelko-doviridaz";

std::string envOr(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

base::Task<void> completed() {
  base::Completer<void> done;
  done.complete();
  return done.task();
}

// A folder that another user owns, or a link put in its place, could show our files to someone else.
void requireOwnFolder(const fs::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
    throw zelko::Failure("The data folder " + folder.string() + " is not a folder of this user.");
}

std::optional<std::string> textMember(const base::Json& object, const char* key, bool& illTyped) {
  auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (!found->is_string()) {
    illTyped = true;
    return std::nullopt;
  }
  return found->get<std::string>();
}

Prefs readPrefsFile(const fs::path& file) {
  Prefs prefs;
  try {
    auto raw = base::readFileBytes(file);
    if (!raw) return prefs;
    auto object = base::parseJson(std::string(raw->begin(), raw->end()));
    if (!object || !object->is_object()) return prefs;
    for (const auto& [key, value] : object->items())
      prefs[key] = value.is_string() ? value.get<std::string>() : value.dump();
  } catch (...) {
    return {};
  }
  return prefs;
}

}  // namespace

DeskStore::DeskStore(fs::path folder, SecretStore& secrets, base::Clock& clock)
    : folder_(std::move(folder)), secrets_(secrets), clock_(clock), chain_(completed()) {}

DeskStore::~DeskStore() = default;

fs::path DeskStore::defaultDir() {
  const std::string dataHome = envOr("XDG_DATA_HOME");
  if (!dataHome.empty() && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / kFolderName;
  std::string home = envOr("HOME");
  if (home.empty()) {
    // Without HOME the password database still knows the user's own folder; a shared temporary folder
    // would let another user plant files in ours.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) home = entry->pw_dir;
  }
  return fs::path(home) / ".local" / "share" / kFolderName;
}

fs::path DeskStore::dataDir() {
  const std::string chosen = envOr("ZELKO_DESK_DIR");
  return chosen.empty() ? defaultDir() : fs::path(chosen);
}

base::Task<void> DeskStore::preparePrivate() {
  if (!setup_) {
    // Set-up errors are not the caller's: a write into a folder that could not be made private refuses
    // itself instead (requireOwnFolder).
    try {
      base::ensurePrivateFolder(folder_);
    } catch (...) {
    }
    setup_ = completed();
  }
  return *setup_;
}

base::Task<void> DeskStore::write(std::string file, base::Json object) {
  chain_ = writeAfter(chain_, folder_ / file, object.dump());
  return chain_;
}

base::Task<void> DeskStore::writeAfter(base::Task<void> previous, fs::path path, std::string text) {
  co_await base::boundTo(lifetime_);
  try {
    co_await previous;
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    // The earlier write's failure was its own caller's; this one still goes ahead.
  }
  co_await preparePrivate();
  requireOwnFolder(path.parent_path());
  base::writePrivateFile(path, text);
}

base::Task<void> DeskStore::save(PairedPhone phone) {
  co_await base::boundTo(lifetime_);
  const bool keyStored = co_await secrets_.write(kKeyAccount, base::toBase64(phone.key));
  bool linkStored = false;
  if (phone.link) linkStored = co_await secrets_.write(kLinkAccount, base::toBase64(*phone.link));

  base::Json object = base::Json::object();
  object["id"] = phone.id;
  object["name"] = phone.name;
  object["mode"] = phone.mode;
  object["relay"] = phone.relay;
  object["since"] = phone.sinceMs;
  object["host"] = phone.host ? base::Json(*phone.host) : base::Json(nullptr);
  object["port"] = phone.port ? base::Json(*phone.port) : base::Json(nullptr);
  if (!keyStored) object["key"] = base::toBase64(phone.key);
  if (linkStored) object["linked"] = true;
  if (phone.link && !linkStored) object["link"] = base::toBase64(*phone.link);
  co_await write(kPairingFile, std::move(object));
}

base::Task<std::optional<PairedPhone>> DeskStore::load() {
  co_await base::boundTo(lifetime_);
  std::optional<base::Json> object;
  try {
    auto raw = base::readFileBytes(folder_ / kPairingFile);
    if (!raw) co_return std::nullopt;
    object = base::parseJson(std::string(raw->begin(), raw->end()));
  } catch (...) {
    co_return std::nullopt;
  }
  if (!object || !object->is_object()) co_return std::nullopt;

  bool illTyped = false;
  std::optional<std::string> keyText = textMember(*object, "key", illTyped);
  if (illTyped) co_return std::nullopt;
  if (!keyText) keyText = co_await secrets_.read(kKeyAccount);
  if (!keyText) co_return std::nullopt;

  std::optional<std::string> linkText = textMember(*object, "link", illTyped);
  if (illTyped) co_return std::nullopt;
  if (!linkText && base::readTrue(*object, "linked")) linkText = co_await secrets_.read(kLinkAccount);

  PairedPhone phone;
  const auto id = textMember(*object, "id", illTyped);
  const auto name = textMember(*object, "name", illTyped);
  const auto mode = textMember(*object, "mode", illTyped);
  const auto relay = textMember(*object, "relay", illTyped);
  if (illTyped || !id) co_return std::nullopt;
  phone.id = *id;
  if (name) phone.name = *name;
  if (mode) phone.mode = *mode;
  if (relay) phone.relay = *relay;
  phone.sinceMs = base::readInt(*object, "since").value_or(0);
  if (auto host = object->find("host"); host != object->end() && host->is_string())
    phone.host = host->get<std::string>();
  if (auto port = base::readInt(*object, "port")) phone.port = static_cast<int>(*port);

  auto key = base::fromBase64(*keyText);
  if (!key) co_return std::nullopt;
  phone.key = std::move(*key);
  if (linkText && !linkText->empty()) {
    auto link = base::fromBase64(*linkText);
    if (!link) co_return std::nullopt;
    phone.link = std::move(*link);
  }
  co_return phone;
}

base::Task<void> DeskStore::clear() {
  co_await base::boundTo(lifetime_);
  co_await secrets_.remove(kKeyAccount);
  co_await secrets_.remove(kLinkAccount);
  // After every queued write, so a pairing written just before is not brought back.
  try {
    co_await chain_;
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  std::error_code ignored;
  fs::remove(folder_ / kPairingFile, ignored);
}

base::Task<Prefs> DeskStore::prefs() {
  if (pendingPrefs_) co_return *pendingPrefs_;
  if (writingPrefs_) co_return *writingPrefs_;
  co_return readPrefsFile(folder_ / kPrefsFile);
}

base::Task<void> DeskStore::savePrefs(Prefs prefs) {
  pendingPrefs_ = std::move(prefs);
  if (!pendingWrite_) {
    pendingWrite_.emplace();
    pendingTimer_ = base::Timer(
        base::Millis(kPrefsDelayMs), [this] { startPendingPrefsWrite(); }, clock_);
  }
  return pendingWrite_->task();
}

base::Task<void> DeskStore::setPref(std::string key, std::string value) {
  Prefs current = pendingPrefs_   ? *pendingPrefs_
                  : writingPrefs_ ? *writingPrefs_
                                  : readPrefsFile(folder_ / kPrefsFile);
  current[std::move(key)] = std::move(value);
  return savePrefs(std::move(current));
}

void DeskStore::startPendingPrefsWrite() {
  Prefs prefs = std::move(*pendingPrefs_);
  base::Completer<void> done = std::move(*pendingWrite_);
  pendingPrefs_.reset();
  pendingWrite_.reset();
  writingPrefs_ = prefs;
  ++writingCount_;
  base::Json object = base::Json::object();
  for (const auto& [key, value] : prefs)
    object[key] = value;
  base::Task<void> written = write(kPrefsFile, std::move(object));
  std::weak_ptr<void> alive = lifetime_.token();
  // The callback holds the write's state only until it has run: the state hands its waiters out when done.
  written.whenDone([this, alive, done, finished = written.state()]() mutable {
    if (!alive.expired() && --writingCount_ == 0) writingPrefs_.reset();
    finished->observed = true;
    if (finished->error) {
      done.completeError(finished->error);
    } else {
      done.complete();
    }
  });
}

}  // namespace desktop
