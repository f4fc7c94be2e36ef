#pragma once

// Held packets and kept room frames on disk: an append-only log of CRC-checked records in numbered segment
// files. Removals are small drop records; old segments are compacted by copying their live records
// forward. Writes are gathered for 200 ms. A clean-stop mark records since when everything was held.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"
#include "relay/hub/hub_clock.h"

namespace relay {

struct StoredHeld {
  std::uint64_t seq = 0;
  std::int64_t at = 0;  // ms since the epoch
  std::optional<std::string> to;
  std::optional<std::string> byDevice;
  std::optional<std::string> room;  // 32 hex, perhaps after "ro:"
  std::optional<std::string> hash;  // 64 hex
  base::Bytes frame;
};

class HeldStore {
 public:
  static constexpr std::int64_t kSegmentLimit = 8 * 1024 * 1024;
  static constexpr std::int64_t kWriteDelayMs = 200;
  static constexpr std::int64_t kCompactionSlack = 16 * 1024 * 1024;
  static constexpr std::size_t kWriteChunk = 1024 * 1024;
  static constexpr std::size_t kLargestFrame = 65'600;

  // The worker waits for the disk when an old segment is retired, away from the loop.
  HeldStore(std::filesystem::path folder, HubClock& clock, HubWorker& worker);
  ~HeldStore();

  std::vector<StoredHeld> load();
  // Record numbers, or 0 when not stored.
  std::uint64_t addMail(const std::string& to, std::int64_t at, const std::optional<std::string>& byDevice,
                        base::ByteView frame);
  std::uint64_t addKept(const std::string& room, const std::string& hash, std::int64_t at,
                        base::ByteView frame);
  void drop(std::uint64_t n);
  void flushNow();
  // Runs `done` once everything queued so far has been handed to the file system (at once when nothing
  // waits, or when the store can no longer write and keeps things in memory only).
  void whenWritten(std::function<void()> done);
  std::int64_t diskBytes() const;
  std::int64_t liveBytes() const { return liveBytes_; }
  void close(std::optional<std::int64_t> since);
  std::optional<std::int64_t> since() const { return since_; }
  bool failed() const { return failed_; }

  // Walks one segment's bytes; onRecord(number, item or none for a drop, bytes on disk). Returns the offset
  // where the walk stopped.
  using OnRecord = std::function<void(std::uint64_t, std::optional<StoredHeld>, std::size_t)>;
  static std::size_t replay(base::ByteView bytes, const OnRecord& onRecord);
  static std::uint32_t crc32(base::ByteView bytes);
  static std::string segmentName(std::int64_t segment);

 private:
  struct Record {
    StoredHeld item;
    std::int64_t segment;
    std::size_t size;
  };
  static base::Bytes encode(const StoredHeld& item);
  static base::Bytes encodeDrop(std::uint64_t n);
  std::uint64_t add(StoredHeld item);
  void queue(base::Bytes bytes);
  void note(std::uint64_t n, StoredHeld item, std::int64_t segment, std::size_t size);
  void forget(std::uint64_t n);
  void startSegment();
  void maybeCompact();
  void retire(std::int64_t segment);
  void retired(std::int64_t segment);
  void fail(const std::string& text);
  void closeFile();

  void written();

  std::filesystem::path folder_;
  std::vector<std::function<void()>> written_;
  HubClock& clock_;
  HubWorker& worker_;
  // Outlives this store in the worker's hands, so a late answer finds the store gone.
  std::shared_ptr<HeldStore*> self_ = std::make_shared<HeldStore*>(this);
  std::unordered_map<std::uint64_t, Record> records_;
  std::map<std::int64_t, std::int64_t> sizes_;
  std::map<std::int64_t, std::set<std::uint64_t>> live_;
  std::int64_t liveBytes_ = 0;
  std::uint64_t nextSeq_ = 1;
  std::int64_t segment_ = 1;
  std::vector<std::pair<base::Bytes, std::int64_t>> pending_;
  int fd_ = -1;
  std::int64_t fileSegment_ = -1;
  HubClock::TimerId timer_ = 0;
  bool compacting_ = false;
  bool closed_ = false;
  bool failed_ = false;
  bool loaded_ = false;
  std::optional<std::int64_t> since_;
};

}  // namespace relay
