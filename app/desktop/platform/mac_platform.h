#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/platform/program_runner.h"
#include "app/desktop/platform/secret_store.h"
#include "app/desktop/platform/system_host.h"

namespace desktop {

// Everything the desktop app asks of the computer it runs on. Every operation absorbs its own failures
// and answers a neutral value, so a missing host service makes a feature absent instead of failing the
// caller.
class MacPlatform {
 public:
  struct Parts {
    SecretStore& secrets;
    ProgramRunner& programs;
    // None: the host provides no name, clipboard picture, preview or emoji picker.
    SystemHost* host = nullptr;
    // The machine's host name; GLib's by default.
    std::function<std::string()> localHostName;
  };
  explicit MacPlatform(Parts parts);

  base::Task<std::optional<std::string>> keyRead(std::string account);
  base::Task<bool> keyWrite(std::string account, std::string value);
  base::Task<void> keyDelete(std::string account);

  base::Task<std::string> computerName();
  // True when the link was handed to the link opener and it exited with 0; only http(s) links with a host.
  base::Task<bool> openLink(std::string link);
  static std::vector<std::string> linkOpener(const std::string& link);
  base::Task<std::optional<std::string>> pasteImage();
  base::Task<std::optional<base::Json>> videoPreview(std::int64_t id, base::Bytes bytes, std::string ext);
  base::Task<void> emoji();
  base::Task<std::vector<std::string>> pickPictures(std::size_t most = 5);
  // This build opens no private browser window: false, and the caller tells the user how to open one.
  base::Task<bool> openPrivately(std::string link);

  // Calls from the host: "voice" goes to the voice-playback listener, "noticeOpened" with a text "key" to
  // the notice-press hook; everything else is ignored.
  void hostCall(const std::string& method, const base::Json& arguments);
  void listenToVoice(std::function<void(const base::Json&)> listener);
  void onNoticeOpened(std::function<void(const std::string& key)> hook);

 private:
  Parts parts_;
  std::function<void(const base::Json&)> voiceListener_;
  std::function<void(const std::string&)> noticeHook_;
};

}  // namespace desktop
