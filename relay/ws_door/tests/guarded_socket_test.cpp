#include "relay/ws_door/guarded_socket.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "relay/ws_door/tests/frame_builder.h"

namespace relay {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// A connection whose reads and writes complete only when the test says so.
struct FakeWire {
  explicit FakeWire(asio::io_context& context) : io(context) {}
  asio::io_context& io;
  std::optional<std::pair<asio::mutable_buffer, RawConnection::Done>> read;
  std::optional<std::pair<std::size_t, RawConnection::Done>> write;
  base::Bytes written;
  bool destroyed = false;

  void deliver(const base::Bytes& bytes) {
    auto [buffer, done] = std::move(*read);
    read.reset();
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    asio::post(io, [done, n = bytes.size()] { done({}, n); });
  }
  void completeWrite() {
    auto [n, done] = std::move(*write);
    write.reset();
    asio::post(io, [done, n = n] { done({}, n); });
  }
};

class FakeConnection : public RawConnection {
 public:
  explicit FakeConnection(std::shared_ptr<FakeWire> wire) : wire_(std::move(wire)) {}
  void readSome(asio::mutable_buffer buffer, Done done) override { wire_->read.emplace(buffer, std::move(done)); }
  void write(std::vector<asio::const_buffer> buffers, Done done) override {
    std::size_t n = 0;
    for (auto& b : buffers) {
      auto* p = static_cast<const std::uint8_t*>(b.data());
      wire_->written.insert(wire_->written.end(), p, p + b.size());
      n += b.size();
    }
    wire_->write.emplace(n, std::move(done));
  }
  void destroy() override {
    wire_->destroyed = true;
    auto fail = [this](auto& pending) {
      if (!pending) return;
      auto done = std::move(pending->second);
      pending.reset();
      asio::post(wire_->io, [done] { done(asio::error::operation_aborted, 0); });
    };
    fail(wire_->read);
    fail(wire_->write);
  }
  std::string remoteAddress() const override { return "127.0.0.1"; }
  asio::any_io_executor executor() override { return wire_->io.get_executor(); }

 private:
  std::shared_ptr<FakeWire> wire_;
};

struct Pacer : TrafficPacer {
  std::int64_t in = 0;
  std::int64_t out = 0;
  std::chrono::microseconds wait{0};
  std::chrono::microseconds outWait(std::int64_t n) override {
    out += n;
    return wait;
  }
  std::chrono::microseconds inWait(std::int64_t n) override {
    in += n;
    return wait;
  }
};

class GuardedSocketTest : public ::testing::Test {
 protected:
  asio::io_context io;
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  std::shared_ptr<FakeWire> wire = std::make_shared<FakeWire>(io);
  base::Bytes received;
  bool ended = false;

  std::shared_ptr<GuardedSocket> open(WireBudget& budget) {
    auto socket = GuardedSocket::make(std::make_unique<FakeConnection>(wire), FrameGuard(1048576), budget);
    socket->listen({[this](base::ByteView b) { received.insert(received.end(), b.begin(), b.end()); },
                    [this] { ended = true; }});
    run();
    return socket;
  }
  void run() {
    io.restart();
    io.poll();
  }
};

TEST_F(GuardedSocketTest, StopsReadingWhileTooMuchWaitsToGoOut) {
  WireBudget b(io.get_executor(), {}, [this] { return now; });
  auto socket = open(b);
  ASSERT_TRUE(wire->read) << "reading from the start";
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(socket->write(base::Bytes(300 * 1024, 'x')));
  EXPECT_TRUE(socket->pausedForOut());
  EXPECT_EQ(socket->hold()->queuedBytes(), 4u * 300 * 1024);
  wire->deliver(testing::frame(2, true, 3));
  run();
  EXPECT_EQ(received.size(), 9u) << "the read already asked for still arrives";
  EXPECT_FALSE(wire->read) << "but no further read is asked for";
  wire->completeWrite();
  run();
  EXPECT_EQ(socket->hold()->queuedBytes(), 900u * 1024);
  EXPECT_FALSE(wire->read) << "900 KiB still queued is above the resume mark";
  wire->completeWrite();
  run();
  EXPECT_EQ(socket->hold()->queuedBytes(), 0u);
  EXPECT_FALSE(socket->pausedForOut());
  EXPECT_TRUE(wire->read);
  EXPECT_EQ(wire->written.size(), 4u * 300 * 1024);
}

TEST_F(GuardedSocketTest, RefusedStreamDestroysTheConnection) {
  WireBudget b(io.get_executor(), {}, [this] { return now; });
  auto socket = open(b);
  auto big = testing::frame(2, false, 5000);
  wire->deliver(base::Bytes(big.begin(), big.begin() + 1000));
  run();
  EXPECT_EQ(socket->hold()->inHeld(), 1000u - 8) << "the open message is held";
  base::Bytes rest(big.begin() + 1000, big.end());
  auto text = testing::frame(1, true, 1);
  rest.insert(rest.end(), text.begin(), text.end());
  wire->deliver(rest);
  run();
  EXPECT_TRUE(wire->destroyed);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(socket->hold()->ended());
  EXPECT_EQ(b.total(), 0u);
  EXPECT_EQ(socket->guard().refusal().value_or(""), "a message begun inside another");
  EXPECT_FALSE(socket->write(base::Bytes{1}));
}

TEST_F(GuardedSocketTest, BudgetDropsAStalledBacklog) {
  WireBudget b(io.get_executor(), {1000, 1 << 30, nullptr}, [this] { return now; });
  auto socket = open(b);
  socket->write(base::Bytes(2000, 'x'));
  now += 10s;
  b.sweep();
  EXPECT_FALSE(wire->destroyed) << "the kill runs as its own task";
  run();
  EXPECT_TRUE(wire->destroyed);
  EXPECT_TRUE(ended);
}

TEST_F(GuardedSocketTest, TrafficIsCountedBothWays) {
  Pacer pacer;
  WireBudget b(io.get_executor(), {WireBudget::defaultEachOut, WireBudget::defaultMost, &pacer}, [this] { return now; });
  auto socket = open(b);
  auto frame = testing::frame(2, true, 100);
  wire->deliver(frame);
  run();
  EXPECT_EQ(pacer.in, static_cast<std::int64_t>(frame.size()));
  EXPECT_EQ(received, frame);
  socket->write(base::Bytes(50, 'y'));
  socket->write(base::Bytes(70, 'y'));
  run();
  wire->completeWrite();
  run();
  wire->completeWrite();
  run();
  EXPECT_EQ(pacer.out, 120);
  EXPECT_EQ(wire->written.size(), 120u);
}

TEST_F(GuardedSocketTest, ATrafficWaitHoldsBytesAndPausesBothWays) {
  Pacer pacer;
  pacer.wait = std::chrono::hours(1);
  WireBudget b(io.get_executor(), {WireBudget::defaultEachOut, WireBudget::defaultMost, &pacer}, [this] { return now; });
  auto socket = open(b);
  wire->deliver(testing::frame(2, true, 10));
  run();
  EXPECT_TRUE(received.empty()) << "checked bytes wait out the traffic limit";
  EXPECT_FALSE(wire->read) << "and nothing more is read meanwhile";
  socket->write(base::Bytes(10, 'y'));
  run();
  EXPECT_FALSE(wire->write) << "an outgoing frame waits too";
  EXPECT_EQ(socket->hold()->queuedBytes(), 10u);
  socket->destroy();
  run();
  EXPECT_TRUE(ended);
  EXPECT_EQ(b.total(), 0u);
}

}  // namespace
}  // namespace relay
