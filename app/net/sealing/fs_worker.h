#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// Jobs carry copies of everything they need, so the worker shares no state with the main loop.
struct FsSealJob {
  std::string fromId;
  std::string toId;
  base::Bytes pairKey;
  base::Bytes plain;
  std::vector<base::Json> bundles;  // FsBundle JSON, read back in the worker
  bool pq = false;
};

struct FsOpenJob {
  base::Bytes scalar;  // the prekey's private scalar
  std::string ownDevice;
  std::string fromId;
  std::string toId;
  base::Bytes pairKey;
  base::Bytes body;
  std::size_t at = 0;
  std::size_t headLength = 0;
  std::optional<base::Bytes> dk;  // ML-KEM-768 decapsulation key, post-quantum form only

  FsOpenJob() = default;
  FsOpenJob(const FsOpenJob&) = default;
  FsOpenJob(FsOpenJob&&) = default;
  FsOpenJob& operator=(const FsOpenJob&) = default;
  FsOpenJob& operator=(FsOpenJob&&) = default;
  // The scalar and the decapsulation key are secrets.
  ~FsOpenJob();
};

using FsJob = std::variant<FsSealJob, FsOpenJob>;

// The worker's answer: `failed` when it gave none in time (the caller then does the work itself), otherwise
// its result, which is nullopt when the job itself failed.
struct FsAnswer {
  bool failed = false;
  std::optional<base::Bytes> bytes;
};

// Runs sealing and unwrapping off the main loop so that it stays responsive. Optional by design: a worker
// that fails or is slow answers `failed`, and the caller does the same work locally.
class FsWorker {
 public:
  virtual ~FsWorker() = default;
  virtual base::Task<FsAnswer> call(FsJob job) = 0;

  // The app's worker: jobs go to the aside pool and must answer within jobFor on the given clock.
  static FsWorker& instance();

  static constexpr base::Millis jobFor{5000};
};

// The app's worker, made on its own for tests that bring their own clock or job function.
class AsideFsWorker : public FsWorker {
 public:
  using Work = std::function<std::optional<base::Bytes>(const FsJob&)>;

  // work defaults to ForwardSecrecy::work.
  explicit AsideFsWorker(base::Clock& clock = base::Clock::current(), Work work = {});
  base::Task<FsAnswer> call(FsJob job) override;

 private:
  base::Clock& clock_;
  Work work_;
};

}  // namespace net
