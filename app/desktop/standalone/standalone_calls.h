#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/sms_calls.h"
#include "app/desktop/standalone/chat_notice.h"
#include "app/desktop/standalone/chat_person.h"
#include "app/desktop/standalone/desk_recorder.h"
#include "app/desktop/standalone/standalone_files.h"
#include "app/desktop/standalone/username_chats.h"
#include "app/net/sealing/net_keys.h"
#include "base/clock.h"

namespace desktop {

class MacPlatform;

// The facade's backend on a computer without a phone: the account lives here alone. It answers every
// facade call itself: the network identity from a key pair kept on this computer, settings and kept
// people from one store file, username chats from its own store, links, pictures and voice through the
// desktop's services, and every phone feature as absent.
class StandaloneCalls : public core::SmsCalls {
 public:
  struct Parts {
    // Links and pictures; none: links do not open and no picture is picked.
    MacPlatform* platform = nullptr;
    // None: see DeskRecorder.
    std::shared_ptr<DeskRecorder> recorder;
    // The facade's change and "prefs" streams by default.
    std::function<void(std::int64_t thread)> changed;
    std::function<void()> prefsChanged;
    // The desktop notices' friend and read hooks by default.
    std::function<void(const base::Json& notice)> showNotice;
    std::function<void(std::int64_t thread)> readNotice;
    // Whether the own profile has a username; by default its setting "me_username".
    std::function<bool()> hasUsername;
    base::Clock* clock = nullptr;
    base::Millis retryWait{400};
  };

  static constexpr int kLoadTries = 3;
  static constexpr const char* kOneFriend = "Only words to one friend can be sent from this iPhone yet";

  static std::shared_ptr<StandaloneCalls> on(StandaloneFiles files);
  static std::shared_ptr<StandaloneCalls> on(StandaloneFiles files, Parts parts);
  StandaloneCalls(StandaloneFiles files, Parts parts);
  StandaloneCalls(const StandaloneCalls&) = delete;
  StandaloneCalls& operator=(const StandaloneCalls&) = delete;

  // Opens and reads the store, then the identity (made and kept when there is none).
  base::Task<void> load();
  // `load`, tried up to three times with a pause after each failure; the third failure goes to the caller.
  base::Task<void> loadAgain();

  base::Task<base::Json> invokeMethod(std::string method, base::Json arguments) override;
  core::CallsKind kind() const override { return core::CallsKind::standalone; }

  // Deletes the account from this computer; with a note, the next start finds it under "acct_note".
  base::Task<void> wipe(std::optional<std::string> note);
  // Completes once every store write queued so far has ended; fails with the last one's error.
  base::Task<void> written();

  // Where the last load moved an unreadable store file, or none.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
  UsernameChats& chats() { return *chats_; }
  const std::map<std::string, std::string>& settings() const { return settings_; }
  bool wiped() const { return wiped_; }

 private:
  base::Task<void> identity();
  void save();
  std::string storeText() const;
  void resetMemory();
  std::vector<ChatPerson> buddyList() const;
  ChatNotice& notices();

  // Families of calls; none answers null for a name it does not know.
  base::Task<std::optional<base::Json>> ownCall(std::string method, base::Json args);
  std::optional<base::Json> chatCall(const std::string& method, const base::Json& args);
  base::Task<std::optional<base::Json>> deskCall(std::string method, base::Json args);
  base::Json conversationsPage(const base::Json& args);
  base::Json netTextIn(const base::Json& args);
  base::Json netReadKeep(const base::Json& args);
  base::Task<base::Json> send(base::Json args);

  std::shared_ptr<StandaloneFiles> files_;
  Parts parts_;
  base::Clock& clock_;
  std::optional<net::NetKeys> identity_;
  std::map<std::string, std::string> settings_;
  std::string buddies_ = "[]";
  std::unique_ptr<UsernameChats> chats_;
  std::unique_ptr<ChatNotice> notices_;
  base::Task<void> writeChain_;
  bool wiped_ = false;
  std::optional<std::filesystem::path> setAside_;
};

}  // namespace desktop
