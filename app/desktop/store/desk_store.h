#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/desktop/platform/secret_store.h"
#include "app/desktop/store/paired_phone.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace desktop {

using Prefs = std::map<std::string, std::string>;

// The desktop's data folder and the two small files at its top: pairing.json (the paired phone) and
// prefs.json (the desktop's own preferences). The pairing's keys go to the secret store and fall back into
// pairing.json only when the store refuses them. One per process, used on the main context.
class DeskStore {
 public:
  DeskStore(std::filesystem::path folder, SecretStore& secrets, base::Clock& clock = base::Clock::current());
  ~DeskStore();
  DeskStore(const DeskStore&) = delete;
  DeskStore& operator=(const DeskStore&) = delete;

  // The user's data home ($XDG_DATA_HOME, else ~/.local/share, the home folder taken from the password
  // database when HOME is unset) followed by "zelko-doviridaz"; never a shared temporary folder.
  static std::filesystem::path defaultDir();
  // ZELKO_DESK_DIR when it is set and not empty, else defaultDir().
  static std::filesystem::path dataDir();

  const std::filesystem::path& folder() const { return folder_; }

  base::Task<void> save(PairedPhone phone);
  // None for a missing, unreadable or ill-typed pairing.json, a missing key or bad Base64.
  base::Task<std::optional<PairedPhone>> load();
  base::Task<void> clear();

  base::Task<Prefs> prefs();
  // Replaces the preferences; calls within 200 ms make one write of the last map and share its future.
  base::Task<void> savePrefs(Prefs prefs);
  // Sets one key over the newest map (pending or stored), so holders of older copies lose nothing.
  base::Task<void> setPref(std::string key, std::string value);

  // The once-only folder set-up (created 0700, owned by the user); the start routine awaits it first.
  base::Task<void> preparePrivate();
  // Queues a whole-file JSON write after every earlier one; always owner-only.
  base::Task<void> write(std::string file, base::Json object);

  static constexpr std::int64_t kPrefsDelayMs = 200;

 private:
  base::Task<void> writeAfter(base::Task<void> previous, std::filesystem::path path, std::string text);
  void startPendingPrefsWrite();

  std::filesystem::path folder_;
  SecretStore& secrets_;
  base::Clock& clock_;
  base::Task<void> chain_;
  std::optional<base::Task<void>> setup_;
  std::optional<Prefs> pendingPrefs_;
  std::optional<base::Completer<void>> pendingWrite_;
  base::Timer pendingTimer_;
  // The map of the last write until it has reached the disk, so a read in between is not stale.
  std::optional<Prefs> writingPrefs_;
  int writingCount_ = 0;
  base::Lifetime lifetime_;
};

}  // namespace desktop
