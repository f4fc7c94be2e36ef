#include "relay/hub_door/door_hub_socket.h"

#include <gtest/gtest.h>

#include "relay/ws_door/http_door.h"
#include "relay/ws_door/tests/loopback.h"

namespace relay {
namespace {

using namespace relay::testing;

// One door whose accepted WebSockets become hub sockets kept here for the test to drive.
struct Door {
  Loop& loop;
  std::unique_ptr<WireBudget> budget;
  std::unique_ptr<HttpDoor> door;
  std::promise<std::shared_ptr<DoorHubSocket>> accepted;
  // The accepted socket's end, once its closing is over on the door's side too.
  std::shared_ptr<std::promise<void>> ended = std::make_shared<std::promise<void>>();

  Door(Loop& l, std::uint64_t most, std::uint64_t eachOut = 0) : loop(l) {
    loop.call([&] {
      budget = std::make_unique<WireBudget>(loop.io.get_executor(),
                                            WireSettings{eachOut ? eachOut : most, most, nullptr});
      door = std::make_unique<HttpDoor>(
          loop.io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0),
          [this](std::shared_ptr<DoorRequest> request) {
            upgradeGuarded(request, budget.get(), [this](std::shared_ptr<WebSocket> ws) {
              auto socket = std::make_shared<DoorHubSocket>(ws);
              socket->listen([](HubMessage) {}, [ended = ended] { ended->set_value(); });
              accepted.set_value(socket);
            });
          });
      return 0;
    });
  }
  ~Door() {
    loop.call([&] {
      door.reset();
      return 0;
    });
  }
  std::uint16_t port() {
    return loop.call([&] { return door->port(); });
  }
};

TEST(DoorHubSocket, HandOverGoesOutInOrderAndTextOvertakesIt) {
  Loop loop;
  Door door(loop, 64 << 20);
  auto port = door.port();
  auto end = dial(loop, port, "ws://127.0.0.1:" + std::to_string(port) + "/hub");
  auto future = door.accepted.get_future();
  ASSERT_EQ(future.wait_for(patience), std::future_status::ready);
  auto socket = future.get();
  int gone = 0;
  std::size_t notGiven = 0;
  loop.call([&] {
    // A budget hold over its wake mark keeps the hand-over waiting, so the text below overtakes it.
    socket->webSocket()->hold()->queued(WireBudget::wakeMark);
    socket->handOver(
        {base::Bytes{1}, base::Bytes{2}, base::Bytes{3}}, [&](std::size_t n) { notGiven += n; },
        [&] { ++gone; });
    socket->add(base::Bytes{4});
    socket->add(std::string("text"));
    socket->webSocket()->hold()->sent(WireBudget::wakeMark);
    return 0;
  });
  ASSERT_TRUE(end->waitFor(5));
  EXPECT_EQ(std::get<std::string>(end->messages[0]), "text");
  for (std::uint8_t i = 1; i <= 4; ++i)
    EXPECT_EQ(std::get<base::Bytes>(end->messages[i]), base::Bytes{i});
  EXPECT_EQ(loop.call([&] { return gone; }), 3);

  loop.call([&] {
    socket->webSocket()->hold()->queued(WireBudget::wakeMark);
    socket->handOver(
        {base::Bytes{5}, base::Bytes{6}}, [&](std::size_t n) { notGiven += n; }, [&] { ++gone; });
    socket->close(4000, "bye");
    socket->handOver(
        {base::Bytes{7}}, [&](std::size_t n) { notGiven += n; }, [&] { ++gone; });
    return 0;
  });
  EXPECT_TRUE(end->waitDone());
  EXPECT_EQ(loop.call([&] { return notGiven; }), 3u);
  EXPECT_EQ(loop.call([&] { return end->ws->closeCode().value_or(0); }), 4000);
  EXPECT_EQ(loop.call([&] { return socket->isOpen(); }), false);
}

TEST(DoorHubSocket, IsOverBudgetAtItsShareOfBacklogOrWhenBigWhileTheBudgetIsOver) {
  Loop loop;
  constexpr std::uint64_t most = 16 << 20, eachOut = 4 << 20;
  Door door(loop, most, eachOut);
  auto port = door.port();
  auto end = dial(loop, port, "ws://127.0.0.1:" + std::to_string(port) + "/hub");
  auto future = door.accepted.get_future();
  ASSERT_EQ(future.wait_for(patience), std::future_status::ready);
  auto socket = future.get();
  const auto over = [&] { return loop.call([&] { return socket->overBudget(); }); };
  // Backlog reported by hand stands for bytes the peer does not read.
  const auto report = [&](std::int64_t n) {
    loop.call([&] {
      WireHold* hold = socket->webSocket()->hold();
      if (n > 0) hold->queued(static_cast<std::uint64_t>(n));
      if (n < 0) hold->sent(static_cast<std::uint64_t>(-n));
      return 0;
    });
  };
  EXPECT_FALSE(over());
  report(eachOut - 1);
  EXPECT_FALSE(over());
  report(1);
  EXPECT_TRUE(over());
  report(-static_cast<std::int64_t>(eachOut) + (2 << 20));
  EXPECT_FALSE(over());  // 2 MiB waiting: big, but the budget has room

  // Another connection fills the budget: now a big one takes nothing more, a small one still does.
  auto other = loop.call([&] { return door.budget->open([] {}); });
  loop.call([&] { return other->queued(most); });
  EXPECT_TRUE(over());
  report(-(2 << 20) + (512 << 10));
  EXPECT_FALSE(over());
  loop.call([&] {
    other->close();
    socket->close();
    return 0;
  });
  EXPECT_TRUE(end->waitDone());
  // The test ends only once the door's side has finished closing: a socket still closing when the loop
  // stops is never let go.
  EXPECT_EQ(door.ended->get_future().wait_for(patience), std::future_status::ready);
}

}  // namespace
}  // namespace relay
