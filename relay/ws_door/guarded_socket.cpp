#include "relay/ws_door/guarded_socket.h"

#include <boost/asio/post.hpp>

namespace relay {

namespace asio = boost::asio;

namespace {
constexpr std::size_t readSize = 16384;
constexpr std::size_t gatherFrames = 64;
constexpr std::uint64_t gatherBytes = 1048576;
constexpr std::size_t gatherLater = 64 * 1024;
}  // namespace

std::shared_ptr<GuardedSocket> GuardedSocket::make(std::unique_ptr<RawConnection> raw, FrameGuard guard,
                                                   WireBudget& budget, base::Bytes firstBytes) {
  auto socket =
      std::make_shared<GuardedSocket>(Key{}, std::move(raw), std::move(guard), budget, std::move(firstBytes));
  std::weak_ptr<GuardedSocket> weak = socket;
  auto executor = socket->executor_;
  socket->hold_ = budget.open([weak, executor] {
    asio::post(executor, [weak] {
      if (auto s = weak.lock()) s->destroy();
    });
  });
  return socket;
}

GuardedSocket::GuardedSocket(Key, std::unique_ptr<RawConnection> raw, FrameGuard guard, WireBudget& budget,
                             base::Bytes first)
    : raw_(std::move(raw)),
      executor_(raw_->executor()),
      guard_(std::move(guard)),
      budget_(&budget),
      remoteAddress_(raw_->remoteAddress()),
      firstBytes_(std::move(first)),
      readBuffer_(readSize) {}

GuardedSocket::~GuardedSocket() {
  if (hold_) hold_->close();
}

void GuardedSocket::listen(Reader reader) {
  if (listening_) return;
  listening_ = true;
  reader_ = std::move(reader);
  asio::post(executor_, [self = shared_from_this()] {
    if (!self->firstBytes_.empty() && !self->destroyed_) {
      base::Bytes first = std::move(self->firstBytes_);
      self->firstBytes_.clear();
      self->onChunk(first);
    }
    self->readMore();
  });
}

void GuardedSocket::readMore() {
  if (!listening_ || reading_ || incomingEnded_ || destroyed_ || paused()) return;
  reading_ = true;
  raw_->readSome(asio::buffer(readBuffer_),
                 [self = shared_from_this()](const boost::system::error_code& error, std::size_t n) {
                   self->reading_ = false;
                   if (error || self->destroyed_) {
                     self->endIncoming();
                     return;
                   }
                   self->onChunk(base::ByteView(self->readBuffer_.data(), n));
                   self->readMore();
                 });
}

void GuardedSocket::onChunk(base::ByteView chunk) {
  if (refused_ || incomingEnded_) return;
  auto checked = guard_.pass(chunk);
  if (!checked || !hold_->incoming(guard_.messageBytes())) {
    refuse();
    return;
  }
  if (budget_->traffic() != nullptr) {
    throttleIn(static_cast<std::int64_t>(chunk.size()), std::move(*checked));
  } else if (!checked->empty()) {
    deliver(std::move(*checked));
  }
}

void GuardedSocket::deliver(base::Bytes bytes) {
  if (incomingEnded_ || destroyed_ || !reader_.data) return;
  reader_.data(bytes);
}

void GuardedSocket::throttleIn(std::int64_t amount, base::Bytes checked) {
  auto wait = budget_->traffic()->inWait(amount);
  if (wait.count() == 0 && !throttleTimer_) {
    if (!checked.empty()) deliver(std::move(checked));
    return;
  }
  waitingIn_.push_back(std::move(checked));
  throttled_ = true;
  auto until = std::chrono::steady_clock::now() + wait;
  if (throttleTimer_ && until <= throttledUntil_) return;
  throttledUntil_ = until;
  if (throttleTimer_) throttleTimer_->cancel();
  throttleTimer_ = std::make_unique<asio::steady_timer>(executor_, wait);
  asio::steady_timer* timer = throttleTimer_.get();
  timer->async_wait([self = shared_from_this(), timer](const boost::system::error_code& error) {
    if (error || self->throttleTimer_.get() != timer) return;
    self->throttleTimer_.reset();
    self->throttled_ = false;
    auto waiting = std::move(self->waitingIn_);
    self->waitingIn_.clear();
    for (auto& bytes : waiting)
      if (!bytes.empty()) self->deliver(std::move(bytes));
    if (!self->pausedForOut_) self->readMore();
  });
}

void GuardedSocket::refuse() {
  refused_ = true;
  destroy();
}

void GuardedSocket::endIncoming() {
  if (incomingEnded_) return;
  incomingEnded_ = true;
  hold_->incoming(0);
  if (reader_.done) {
    auto done = std::move(reader_.done);
    reader_ = {};
    done();
  }
}

bool GuardedSocket::write(base::Bytes frame) {
  if (outClosed_ || destroyed_) return false;
  if (!hold_->queued(frame.size())) {
    outClosed_ = true;
    return false;
  }
  const bool small = frame.size() < gatherLater;
  out_.push_back(std::move(frame));
  readOrNot();
  if (small)
    pumpSoon();
  else
    pump();
  return true;
}

// Small frames written during one turn of the loop leave together: the pump runs after the handler that
// wrote them, so the packets and acknowledgements one read produces for an end go out in one gathered write
// instead of a system call each. A large frame gains nothing from waiting and goes at once.
void GuardedSocket::pumpSoon() {
  if (pumpPosted_ || writing_ || destroyed_) return;
  pumpPosted_ = true;
  asio::post(executor_, [self = shared_from_this()] {
    self->pumpPosted_ = false;
    self->pump();
  });
}

void GuardedSocket::endAfterWriting() {
  outClosed_ = true;
  endWhenWritten_ = true;
  pump();
}

void GuardedSocket::pump() {
  if (writing_ || destroyed_) return;
  if (out_.empty()) {
    if (endWhenWritten_) destroy();
    return;
  }
  std::vector<asio::const_buffer> buffers;
  std::uint64_t bytes = 0;
  if (TrafficPacer* traffic = budget_->traffic()) {
    if (outTimer_) return;
    if (!frontPaced_) {
      frontPaced_ = true;
      auto wait = traffic->outWait(static_cast<std::int64_t>(out_.front().size()));
      if (wait.count() > 0) {
        outTimer_ = std::make_unique<asio::steady_timer>(executor_, wait);
        outTimer_->async_wait([self = shared_from_this()](const boost::system::error_code& error) {
          if (error) return;
          self->outTimer_.reset();
          self->pump();
        });
        return;
      }
    }
    buffers.push_back(asio::buffer(out_.front()));
    bytes = out_.front().size();
  } else {
    for (auto& frame : out_) {
      if (buffers.size() == gatherFrames || (bytes > 0 && bytes + frame.size() > gatherBytes)) break;
      buffers.push_back(asio::buffer(frame));
      bytes += frame.size();
    }
  }
  writing_ = true;
  writingCount_ = buffers.size();
  writingBytes_ = bytes;
  raw_->write(std::move(buffers),
              [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                self->writing_ = false;
                if (error || self->destroyed_) {
                  self->destroy();
                  return;
                }
                for (std::size_t i = 0; i < self->writingCount_; ++i)
                  self->out_.pop_front();
                self->frontPaced_ = false;
                self->hold_->sent(self->writingBytes_);
                self->readOrNot();
                self->pump();
              });
}

void GuardedSocket::readOrNot() {
  std::uint64_t queued = hold_->queuedBytes();
  if (!pausedForOut_ && queued > pauseAbove) {
    pausedForOut_ = true;
  } else if (pausedForOut_ && queued < resumeBelow) {
    pausedForOut_ = false;
    if (!throttled_) readMore();
  }
}

void GuardedSocket::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  outClosed_ = true;
  hold_->close();
  raw_->destroy();
  if (throttleTimer_) throttleTimer_->cancel();
  if (outTimer_) outTimer_->cancel();
  throttleTimer_.reset();
  outTimer_.reset();
  if (!reading_) asio::post(executor_, [self = shared_from_this()] { self->endIncoming(); });
}

}  // namespace relay
