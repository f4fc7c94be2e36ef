#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/net/sealing/forward_secrecy.h"
#include "app/net/sealing/fs_store.h"
#include "app/net/sealing/fs_worker.h"
#include "base/task.h"

namespace net::testing {

// Stores in memory, counting writes per key; can be told to fail.
class MemoryStore : public FsStore {
 public:
  base::Task<std::optional<std::string>> read(std::string key) override {
    if (failReads) throw std::runtime_error("store unreadable");
    const auto it = values.find(key);
    co_return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  base::Task<void> write(std::string key, std::string text) override {
    if (failWrites) throw std::runtime_error("store unwritable");
    values[key] = std::move(text);
    ++writes[key];
    co_return;
  }

  std::map<std::string, std::string> values;
  std::map<std::string, int> writes;
  bool failReads = false;
  bool failWrites = false;
};

// Does the job at once on the calling thread.
class InlineWorker : public FsWorker {
 public:
  base::Task<FsAnswer> call(FsJob job) override {
    ++calls;
    co_return FsAnswer{false, ForwardSecrecy::work(job, MlKem768(nullptr))};
  }
  int calls = 0;
};

// A worker that never starts: every job answers `failed`.
class FailingWorker : public FsWorker {
 public:
  base::Task<FsAnswer> call(FsJob) override {
    ++calls;
    co_return FsAnswer{true, std::nullopt};
  }
  int calls = 0;
};

// Answers every job with null, as a worker whose unwrap failed.
class NullWorker : public FsWorker {
 public:
  base::Task<FsAnswer> call(FsJob) override { co_return FsAnswer{false, std::nullopt}; }
};

}  // namespace net::testing
