#include "relay/hub/hand_over_queue.h"

#include <gtest/gtest.h>

namespace relay {
namespace {

class FakeWire : public HandOverWire {
 public:
  bool isOpen() const override { return open; }
  bool send(const HubMessage& message) override {
    if (failAt && sent.size() + 1 == *failAt) return false;
    sent.push_back(message);
    return true;
  }
  bool hasRoom() const override { return room; }
  void whenRoom(std::function<void()> again) override { waiting = std::move(again); }
  void behind(std::int64_t delta) override { behindBytes += delta; }

  bool open = true;
  bool room = true;
  std::optional<std::size_t> failAt;
  std::vector<HubMessage> sent;
  std::function<void()> waiting;
  std::int64_t behindBytes = 0;
};

std::vector<base::Bytes> framesOf(int n) {
  std::vector<base::Bytes> out;
  for (int i = 0; i < n; ++i)
    out.push_back(base::Bytes{static_cast<std::uint8_t>(i)});
  return out;
}

TEST(HandOverQueue, TextOvertakesAWaitingHandOverAndBinaryWaitsBehindIt) {
  auto wire = std::make_shared<FakeWire>();
  HandOverQueue queue(wire);
  wire->room = false;
  int gone = 0;
  queue.handOver(framesOf(2), nullptr, [&] { ++gone; });
  queue.add(std::string("text"));
  queue.add(base::Bytes{9, 9});
  EXPECT_EQ(wire->behindBytes, 2);
  ASSERT_EQ(wire->sent.size(), 1u);
  EXPECT_EQ(std::get<std::string>(wire->sent[0]), "text");
  wire->room = true;
  wire->waiting();
  ASSERT_EQ(wire->sent.size(), 4u);
  EXPECT_EQ(std::get<base::Bytes>(wire->sent[3]), (base::Bytes{9, 9}));
  EXPECT_EQ(gone, 2);
  EXPECT_EQ(wire->behindBytes, 0);
}

TEST(HandOverQueue, AFailingWireReportsWhatWasNeverGiven) {
  auto wire = std::make_shared<FakeWire>();
  wire->failAt = 2;
  HandOverQueue queue(wire);
  int gone = 0;
  std::optional<std::size_t> notGiven;
  queue.handOver(
      framesOf(3), [&](std::size_t n) { notGiven = n; }, [&] { ++gone; });
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(notGiven, 2u);
  EXPECT_EQ(queue.waitingFrames(), 0u);
}

TEST(HandOverQueue, CloseLetsAWaitingHandOverGoAndLaterOnesAreNotGivenAtOnce) {
  auto wire = std::make_shared<FakeWire>();
  wire->room = false;
  HandOverQueue queue(wire);
  std::vector<std::size_t> notGiven;
  queue.handOver(
      framesOf(5), [&](std::size_t n) { notGiven.push_back(n); }, nullptr);
  queue.close();
  queue.handOver(
      framesOf(4), [&](std::size_t n) { notGiven.push_back(n); }, nullptr);
  EXPECT_EQ(notGiven, (std::vector<std::size_t>{5, 4}));
  EXPECT_TRUE(wire->sent.empty());
}

}  // namespace
}  // namespace relay

namespace relay {
namespace {

class FakePacedWire : public PacedWire {
 public:
  bool isOpen() const override { return open; }
  bool send(const HubMessage& message) override {
    sent.push_back(message);
    return true;
  }
  bool hasRoom() const override { return room; }
  void whenRoom(std::function<void()> again) override { waiting = std::move(again); }
  void close(std::optional<int> code, const std::string&) override {
    open = false;
    closedWith = code;
  }
  void listen(std::function<void(HubMessage)>, std::function<void()> onDone) override {
    done = std::move(onDone);
  }

  bool open = true, room = false;
  std::vector<HubMessage> sent;
  std::function<void()> waiting, done;
  std::optional<int> closedWith;
};

TEST(PacedHubSocket, ClosingOrEndingTheWireReportsTheHandOverNotGiven) {
  auto wire = std::make_shared<FakePacedWire>();
  PacedHubSocket socket(wire);
  bool ended = false;
  socket.listen([](HubMessage) {}, [&] { ended = true; });
  std::size_t notGiven = 0;
  socket.handOver(
      {base::Bytes{1}, base::Bytes{2}, base::Bytes{3}, base::Bytes{4}, base::Bytes{5}},
      [&](std::size_t n) { notGiven = n; }, nullptr);
  socket.close(1001);
  EXPECT_EQ(notGiven, 5u);
  EXPECT_EQ(wire->closedWith, 1001);
  EXPECT_FALSE(socket.isOpen());
  wire->done();
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace relay
