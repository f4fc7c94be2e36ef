#pragma once

// A text-keyed map kept as JSON lines in one file: {"s": key, "x": value} sets, {"d": key} removes.
// Appends are small and batched by the owner; the file is compacted once it carries more than 10,000
// lines beyond its live keys. Compactions and whole rewrites run on the worker, never on the loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "relay/hub/hub_clock.h"
#include "relay/hub/linked_map.h"

namespace relay {

class KeptLog {
 public:
  using Entries = LinkedMap<std::string, base::Json>;
  // Turns an older whole-file object into entries.
  using Whole = std::function<std::vector<std::pair<std::string, base::Json>>(const base::Json&)>;
  using All = std::function<Entries()>;
  static constexpr std::int64_t kCompactAfter = 10'000;

  KeptLog(std::filesystem::path file, HubClock& clock, HubWorker& worker);
  ~KeptLog();

  Entries load(const Whole& whole = {});
  void set(const std::string& key, const base::Json& value);
  void remove(const std::string& key);
  bool dirty() const { return !pendingLines_.empty() || wholeDue_; }

  // Writes what is pending; all, when given, allows a due whole rewrite.
  void flush(std::size_t liveKeys, const All& all = {});
  // At stop: waits for a running compaction or rewrite, then writes at once.
  void flushNow(const All& all, std::size_t liveKeys);

  static void replay(std::string_view text, Entries& map);

  std::int64_t lines() const { return lines_; }
  bool busy() const { return job_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Job;
  void startJob(std::function<std::int64_t()> work, bool compaction);
  void finish(const std::shared_ptr<Job>& job);
  bool append(const std::string& text);

  std::filesystem::path file_;
  HubClock& clock_;
  HubWorker& worker_;
  std::vector<std::string> pendingLines_;
  std::int64_t lines_ = 0;
  std::size_t liveKeys_ = 0;
  bool wholeDue_ = false;
  std::shared_ptr<Job> job_;
  std::shared_ptr<KeptLog*> self_ = std::make_shared<KeptLog*>(this);
};

}  // namespace relay
