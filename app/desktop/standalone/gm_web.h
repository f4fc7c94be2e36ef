#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "base/bytes.h"
#include "base/clock.h"
#include "base/failure.h"
#include "base/json.h"
#include "base/linked_map.h"
#include "base/stream.h"
#include "base/task.h"

namespace desktop {

// A request to the phone-texts helper that failed, with the sentence to show.
class GmWebError : public zelko::Failure {
 public:
  using zelko::Failure::Failure;
};

// The link to the phone's texts through the web-link helper: a child process that speaks one JSON object
// per line. Finds and starts the helper, matches answers to requests, follows its events, keeps the
// link's state and the latest web conversations, and restarts the helper when it ends (with a growing
// pause). Stopping the app stops the helper too, so no helper outlives it.
class GmWeb : public core::Notifier {
 public:
  static GmWeb& instance();
  explicit GmWeb(base::Clock& clock = base::Clock::current());
  ~GmWeb() override;

  // The helper: ZELKO_GMSIDECAR when it names an existing file, else one installed beside the program.
  // Never anything in the working folder.
  static std::optional<std::filesystem::path> find(
      const std::function<std::optional<std::string>(const char*)>& env,
      const std::filesystem::path& programFolder);
  static std::filesystem::path programFolder();

  // Finds the helper and starts it over "<dataFolder>/gmessages".
  void start(const std::filesystem::path& dataFolder);
  // Starts a given helper (tests, and start once found).
  void startWith(std::optional<std::filesystem::path> program, std::filesystem::path folder);
  // Ends the helper and plans no restart; the app calls it as it quits.
  void stop();

  base::Task<base::Json> ask(std::string op, base::Json arguments = base::Json::object());
  base::Task<void> refresh();
  base::Task<void> pair();
  // None when the helper took the cookies, else the sentence of the failure.
  base::Task<std::optional<std::string>> pairGoogle(std::map<std::string, std::string> cookies);
  base::Task<void> unpair();

  // Numbers are handed out once and kept for the app's run.
  std::int64_t threadOf(const std::string& conv) const;
  std::optional<std::string> convOf(std::int64_t thread) const;
  static std::uint32_t hash(std::string_view text);

  // The web conversations as the facade's records (conversations.cpp of this link).
  bool owns(std::int64_t thread) const;
  std::vector<base::Json> fold(std::vector<base::Json> rows, bool archived = false) const;
  base::Json row(const base::Json& conversation) const;
  base::Task<std::vector<base::Json>> messages(std::int64_t thread, std::int64_t limit);
  base::Task<void> markRead(std::int64_t thread);
  std::optional<std::string> convFor(const std::vector<std::string>& addresses) const;
  base::Task<std::int64_t> send(std::string conv, std::string text);
  bool ownsPart(std::int64_t part) const { return parts_.contains(part); }
  base::Task<std::optional<base::Bytes>> part(std::int64_t part);

  static std::string personKey(std::string_view address);
  static std::string peopleKey(const std::vector<std::string>& addresses);
  static std::optional<std::string> businessKey(std::string_view address);
  static std::optional<std::string> base32(std::string_view text);
  static std::string state(std::string_view status, bool outgoing);
  static bool downloading(std::string_view status);
  static std::optional<std::string> notDownloaded(std::string_view status);
  static std::vector<base::Json> others(const base::Json& conversation);

  bool hasProgram() const { return program_.has_value(); }
  bool running() const { return process_ != nullptr; }
  bool paired() const { return paired_; }
  bool connected() const { return connected_; }
  bool inactive() const { return inactive_; }
  const std::string& phone() const { return phone_; }
  const std::optional<std::string>& qr() const { return qr_; }
  const std::optional<std::string>& emoji() const { return emoji_; }
  const std::optional<std::string>& problem() const { return problem_; }
  const base::LinkedMap<std::string, base::Json>& conversations() const { return conversations_; }
  base::Stream<std::int64_t>& changes() { return changes_; }
  int restarts() const { return restarts_; }

  static constexpr base::Millis kAnswerLimit{70'000};
  static constexpr base::Millis kWatchStep{15'000};
  static constexpr int kWatchRounds = 8;
  static constexpr int kConversationCount = 200;

 private:
  struct Process;
  void spawn();
  void ended(Process* process);
  void heard(const std::string& line);
  void onEvent(const std::string& event, const base::Json& line);
  void writeLine(std::string line);
  void writeNext();
  void readFrom(std::shared_ptr<Process> process);
  static void lineRead(GObject* source, GAsyncResult* result, gpointer data);
  base::Task<void> watchConnection();
  void notify() { notifyListeners(); }
  void failPending(const std::string& sentence);

  base::Clock& clock_;
  std::optional<std::filesystem::path> program_;
  std::optional<std::filesystem::path> folder_;
  std::shared_ptr<Process> process_;
  std::map<std::int64_t, base::Completer<base::Json>> pending_;
  std::int64_t nextId_ = 1;
  int restarts_ = 0;
  base::Timer restartTimer_;
  bool paired_ = false;
  bool connected_ = false;
  bool inactive_ = false;
  std::string phone_;
  std::optional<std::string> qr_;
  std::optional<std::string> emoji_;
  std::optional<std::string> problem_;
  base::LinkedMap<std::string, base::Json> conversations_;
  mutable std::map<std::string, std::int64_t> threadByConv_;
  mutable std::map<std::int64_t, std::string> convByThread_;
  std::map<std::int64_t, base::Json> parts_;
  base::Stream<std::int64_t> changes_;
  base::Lifetime lifetime_;
};

}  // namespace desktop
