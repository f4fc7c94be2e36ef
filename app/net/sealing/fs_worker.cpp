#include "app/net/sealing/fs_worker.h"

#include "app/net/sealing/forward_secrecy.h"
#include "base/run_aside.h"

namespace net {

FsOpenJob::~FsOpenJob() {
  base::wipe(scalar);
  if (dk) base::wipe(*dk);
}

FsWorker& FsWorker::instance() {
  static AsideFsWorker worker;
  return worker;
}

AsideFsWorker::AsideFsWorker(base::Clock& clock, Work work) : clock_(clock), work_(std::move(work)) {
  if (!work_) work_ = [](const FsJob& job) { return ForwardSecrecy::work(job); };
}

// A job that runs over its time is answered `failed` and redone by the caller; the late result is dropped.
base::Task<FsAnswer> AsideFsWorker::call(FsJob job) {
  try {
    auto running = base::runAside([work = work_, job = std::move(job)] { return work(job); });
    std::optional<base::Bytes> result = co_await base::timeout(std::move(running), jobFor, clock_);
    co_return FsAnswer{false, std::move(result)};
  } catch (...) {
  }
  co_return FsAnswer{true, std::nullopt};
}

}  // namespace net
