#pragma once

#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <functional>
#include <memory>

#include "base/bytes.h"
#include "relay/ws_door/frame_guard.h"
#include "relay/ws_door/raw_connection.h"
#include "relay/ws_door/wire_budget.h"

namespace relay {

// Sits between a raw connection and the WebSocket engine: every incoming chunk passes the frame guard, the
// bytes this connection holds are accounted in its wire hold, reading pauses while too much waits to go out
// to a peer that does not read, and both directions are paced by the relay's traffic limits when the budget
// carries them. The engine reads only through listen and writes only through write.
class GuardedSocket : public std::enable_shared_from_this<GuardedSocket> {
 public:
  static constexpr std::uint64_t pauseAbove = 1048576;
  static constexpr std::uint64_t resumeBelow = 262144;

  struct Reader {
    std::function<void(base::ByteView)> data;
    // The incoming side ended: the peer closed, the connection failed, the guard refused or the budget
    // dropped it. Runs once.
    std::function<void()> done;
  };

  // firstBytes are bytes already read past a handshake; they are the start of the incoming stream.
  static std::shared_ptr<GuardedSocket> make(std::unique_ptr<RawConnection> raw, FrameGuard guard,
                                             WireBudget& budget, base::Bytes firstBytes = {});
  ~GuardedSocket();

  void listen(Reader reader);
  // One frame from the engine. False when the connection no longer takes outgoing bytes.
  bool write(base::Bytes frame);
  // Ends the connection once everything taken so far has been written.
  void endAfterWriting();
  void destroy();

  bool destroyed() const { return destroyed_; }
  bool pausedForOut() const { return pausedForOut_; }
  const FrameGuard& guard() const { return guard_; }
  const std::shared_ptr<WireHold>& hold() const { return hold_; }
  std::string remoteAddress() const { return remoteAddress_; }
  boost::asio::any_io_executor executor() { return executor_; }

  struct Key {};
  GuardedSocket(Key, std::unique_ptr<RawConnection> raw, FrameGuard guard, WireBudget& budget,
                base::Bytes first);

 private:
  void readMore();
  void onChunk(base::ByteView chunk);
  void deliver(base::Bytes bytes);
  void throttleIn(std::int64_t amount, base::Bytes checked);
  void refuse();
  void endIncoming();
  void readOrNot();
  void pump();
  void pumpSoon();
  bool paused() const { return pausedForOut_ || throttled_; }

  std::unique_ptr<RawConnection> raw_;
  boost::asio::any_io_executor executor_;
  FrameGuard guard_;
  WireBudget* budget_;
  std::shared_ptr<WireHold> hold_;
  std::string remoteAddress_;
  Reader reader_;
  bool listening_ = false;
  bool reading_ = false;
  bool incomingEnded_ = false;
  bool refused_ = false;
  bool destroyed_ = false;
  base::Bytes firstBytes_;
  std::vector<std::uint8_t> readBuffer_;

  bool pausedForOut_ = false;
  bool throttled_ = false;
  std::deque<base::Bytes> waitingIn_;
  std::unique_ptr<boost::asio::steady_timer> throttleTimer_;
  std::chrono::steady_clock::time_point throttledUntil_{};

  std::deque<base::Bytes> out_;
  std::size_t writingCount_ = 0;
  std::uint64_t writingBytes_ = 0;
  bool writing_ = false;
  bool pumpPosted_ = false;
  bool outClosed_ = false;
  bool endWhenWritten_ = false;
  bool frontPaced_ = false;
  std::unique_ptr<boost::asio::steady_timer> outTimer_;
};

}  // namespace relay
