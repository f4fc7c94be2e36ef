#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <future>
#include <optional>
#include <thread>

#include "relay/ws_door/http_door.h"
#include "relay/ws_door/tests/frame_builder.h"
#include "relay/ws_door/tests/loopback.h"
#include "relay/ws_door/ws_dial.h"

namespace relay {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using testing::dial;
using testing::DialledEnd;
using testing::Loop;
using testing::patience;

// A door that echoes every message of the WebSockets it accepts on /hub.
struct EchoDoor {
  // What the sockets' callbacks touch; it outlives the door, since they may run after it is gone.
  struct Ends {
    std::atomic<int> count{0};
    std::promise<void> first;
  };
  Loop& loop;
  std::unique_ptr<WireBudget> budget;
  std::unique_ptr<HttpDoor> door;
  std::vector<std::shared_ptr<WebSocket>> sockets;
  std::shared_ptr<Ends> ends = std::make_shared<Ends>();

  explicit EchoDoor(Loop& l) : loop(l) {
    loop.call([this] {
      budget = std::make_unique<WireBudget>(loop.io.get_executor());
      door = std::make_unique<HttpDoor>(loop.io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0),
                                        [this](std::shared_ptr<DoorRequest> request) {
                                          if (request->path() != "/hub")
                                            return request->answer(404, "nothing here");
                                          upgradeGuarded(request, budget.get(),
                                                         [this](std::shared_ptr<WebSocket> ws) {
                                                           if (!ws) return;
                                                           sockets.push_back(ws);
                                                           std::weak_ptr<WebSocket> weak = ws;
                                                           ws->listen({[weak](WebSocket::Message&& m) {
                                                                         if (auto s = weak.lock()) s->add(m);
                                                                       },
                                                                       [ends = ends] {
                                                                         if (ends->count++ == 0)
                                                                           ends->first.set_value();
                                                                       }});
                                                         });
                                        });
      return 0;
    });
  }
  ~EchoDoor() {
    loop.call([this] {
      for (auto& ws : sockets)
        ws->close(1001);
      door.reset();
      sockets.clear();
      return 0;
    });
  }
  std::uint16_t port() {
    return loop.call([this] { return door->port(); });
  }
};

// A plain blocking client for writing handshakes and frames by hand.
struct RawClient {
  asio::io_context io;
  tcp::socket socket{io};
  explicit RawClient(std::uint16_t port) {
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    timeval limit{10, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  void send(std::string_view text) { asio::write(socket, asio::buffer(text)); }
  void send(const base::Bytes& bytes) { asio::write(socket, asio::buffer(bytes)); }
  // The answer's head, up to the blank line.
  std::string head() {
    std::string out;
    char c;
    while (out.size() < 8192 && out.find("\r\n\r\n") == std::string::npos) {
      boost::system::error_code error;
      if (socket.read_some(asio::buffer(&c, 1), error) != 1) break;
      out += c;
    }
    return out;
  }
  // Reads until the peer ends the connection; the bytes read meanwhile.
  base::Bytes untilEnd() {
    base::Bytes out;
    std::uint8_t buffer[4096];
    for (;;) {
      boost::system::error_code error;
      std::size_t n = socket.read_some(asio::buffer(buffer), error);
      out.insert(out.end(), buffer, buffer + n);
      if (error) return out;
    }
  }
};

// What a fake server reads of a dialled request: everything up to the blank line.
std::string readHead(tcp::socket& s) {
  std::string got;
  char c;
  while (got.find("\r\n\r\n") == std::string::npos && s.read_some(asio::buffer(&c, 1)) == 1)
    got += c;
  return got;
}

std::string upgradeRequest(const std::string& extra, const std::string& key = "dGhlIHNhbXBsZSBub25jZQ==") {
  return "GET /hub HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"
         "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
         key + "\r\n" + extra + "\r\n";
}

// A server that stops its loop while a WebSocket it closed still waits for the peer's answer frees the
// WebSocket and its socket with the loop, not only when the close wait would have run out.
TEST(WsDoor, ALoopStoppedDuringTheCloseWaitLeavesNoWebSocketBehind) {
  std::weak_ptr<WebSocket> server;
  std::weak_ptr<const GuardedSocket> socket;
  std::optional<RawClient> client;  // outlives the loop, and never answers the close
  {
    Loop loop;
    EchoDoor door(loop);
    client.emplace(door.port());
    client->send(upgradeRequest(""));
    ASSERT_EQ(client->head().substr(0, 12), "HTTP/1.1 101");
    for (int i = 0; i < 1000 && loop.call([&] { return door.sockets.empty(); }); ++i)
      std::this_thread::sleep_for(1ms);
    loop.call([&] {
      server = door.sockets.at(0);
      socket = door.sockets.at(0)->socket().shared_from_this();
      return 0;
    });
  }  // the door closes its WebSockets, then the loop stops well within closeWait
  EXPECT_TRUE(server.expired());
  EXPECT_TRUE(socket.expired());
}

TEST(WsDoor, HandshakeAnswers) {
  Loop loop;
  EchoDoor door(loop);
  struct Case {
    std::string request;
    std::string status;
  };
  const Case cases[] = {
      {upgradeRequest(""), "HTTP/1.1 101"},
      {upgradeRequest("", std::string(64, 'k')), "HTTP/1.1 101"},
      {upgradeRequest("", "k"), "HTTP/1.1 101"},
      {upgradeRequest("", std::string(65, 'k')), "HTTP/1.1 400"},
      {upgradeRequest("", "a b"), "HTTP/1.1 400"},
      {upgradeRequest("", "ab\x7f"), "HTTP/1.1 400"},
      {upgradeRequest("Sec-WebSocket-Key: again\r\n"), "HTTP/1.1 400"},
      {upgradeRequest("Upgrade: websocket\r\n"), "HTTP/1.1 400"},
      {"POST /hub HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: "
       "13\r\n"
       "Sec-WebSocket-Key: abc\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 400"},
      {"GET /hub HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
       "abc\r\n\r\n",
       "HTTP/1.1 400"},
      {"GET /other HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404"},
  };
  for (const auto& c : cases) {
    RawClient client(door.port());
    client.send(c.request);
    auto head = client.head();
    EXPECT_EQ(head.substr(0, 12), c.status) << c.request;
    if (c.status == "HTTP/1.1 101" && c.request == upgradeRequest("")) {
      EXPECT_NE(head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
    }
  }
}

TEST(WsDoor, DialledClientExchangesMessagesAndCloses) {
  Loop loop;
  EchoDoor door(loop);
  auto port = door.port();
  auto end = dial(loop, port, "ws://127.0.0.1:" + std::to_string(port) + "/hub");
  base::Bytes big(100000);
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<std::uint8_t>(i * 31);
  loop.call([&] {
    EXPECT_TRUE(end->ws->add(std::string_view("hello")));
    EXPECT_TRUE(end->ws->add(base::ByteView(big)));
    return 0;
  });
  ASSERT_TRUE(end->waitFor(2));
  EXPECT_EQ(std::get<std::string>(end->messages[0]), "hello");
  EXPECT_EQ(std::get<base::Bytes>(end->messages[1]), big);
  loop.call([&] {
    end->ws->close(4000, "bye");
    return 0;
  });
  EXPECT_TRUE(end->waitDone());
  EXPECT_EQ(loop.call([&] { return end->ws->closeCode().value_or(0); }), 4000);
  EXPECT_EQ(door.ends->first.get_future().wait_for(patience), std::future_status::ready);
}

TEST(WsDoor, RefusedStreamsAreCutWithoutHarmingOthers) {
  Loop loop;
  EchoDoor door(loop);
  auto port = door.port();
  auto healthy = dial(loop, port, "ws://127.0.0.1:" + std::to_string(port) + "/hub");
  const base::Bytes refusals[] = {
      testing::frame(2, true, 16385),  // a first message over the first-message limit
      testing::frame(3, true, 1),      // no such kind
      testing::frame(0, true, 5),      // a piece of no message
  };
  int before = door.ends->count.load();
  for (const auto& bad : refusals) {
    RawClient client(port);
    client.send(upgradeRequest(""));
    ASSERT_EQ(client.head().substr(0, 12), "HTTP/1.1 101");
    client.send(bad);
    auto rest = client.untilEnd();
    EXPECT_TRUE(rest.empty()) << "refused without a close frame";
  }
  loop.call([&] { return healthy->ws->add(std::string_view("still here")); });
  ASSERT_TRUE(healthy->waitFor(1));
  EXPECT_EQ(std::get<std::string>(healthy->messages[0]), "still here");
  EXPECT_GE(door.ends->count.load(), before + 3);
}

TEST(WsDoor, UnmaskedClientFrameIsAProtocolError) {
  Loop loop;
  EchoDoor door(loop);
  RawClient client(door.port());
  client.send(upgradeRequest(""));
  ASSERT_EQ(client.head().substr(0, 12), "HTTP/1.1 101");
  client.send(testing::frame(1, true, base::bytesOf("hi"), false));
  auto rest = client.untilEnd();
  EXPECT_EQ(rest, (base::Bytes{0x88, 0x02, 0x03, 0xea}));
}

TEST(WsDoor, EngineAnswersAsTheProtocolSays) {
  Loop loop;
  EchoDoor door(loop);
  auto join = [](std::initializer_list<base::Bytes> parts) {
    base::Bytes out;
    for (const auto& p : parts)
      out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* name;
    base::Bytes send;
    base::Bytes answer;
  };
  const Case cases[] = {
      {"a fragmented text with a ping inside",
       join({testing::frame(1, false, base::bytesOf("hel")), testing::frame(9, true, base::bytesOf("p")),
             testing::frame(0, true, base::bytesOf("lo")), testing::frame(8, true, base::Bytes{0x03, 0xe8})}),
       join({base::Bytes{0x81, 5}, base::bytesOf("hello"), base::Bytes{0x8a, 1, 'p'},
             base::Bytes{0x88, 2, 0x03, 0xe8}})},
      {"text that is not UTF-8", testing::frame(1, true, base::Bytes{0xc3, 0x28}),
       base::Bytes{0x88, 2, 0x03, 0xef}},
      {"a close code no one may send", testing::frame(8, true, base::Bytes{0x03, 0xed}),
       base::Bytes{0x88, 2, 0x03, 0xea}},
      {"a close with a reason", testing::frame(8, true, base::Bytes{0x0f, 0xa0, 'b', 'y', 'e'}),
       base::Bytes{0x88, 2, 0x0f, 0xa0}},
  };
  for (const auto& c : cases) {
    RawClient client(door.port());
    client.send(upgradeRequest(""));
    ASSERT_EQ(client.head().substr(0, 12), "HTTP/1.1 101") << c.name;
    client.send(c.send);
    EXPECT_EQ(client.untilEnd(), c.answer) << c.name;
  }
}

TEST(WsDoor, BytesAfterTheHandshakeInTheSameChunkReachTheEngine) {
  Loop loop;
  // The request and the first frame arrive together at the door.
  EchoDoor door(loop);
  RawClient client(door.port());
  auto request = base::bytesOf(upgradeRequest(""));
  auto first = testing::frame(1, true, base::bytesOf("early"));
  request.insert(request.end(), first.begin(), first.end());
  client.send(request);
  ASSERT_EQ(client.head().substr(0, 12), "HTTP/1.1 101");
  std::uint8_t echo[7];
  asio::read(client.socket, asio::buffer(echo));
  EXPECT_EQ(base::Bytes(echo, echo + 7), (base::Bytes{0x81, 5, 'e', 'a', 'r', 'l', 'y'}));

  // An answer head and the first frame arrive together at the dialling side.
  tcp::acceptor acceptor(loop.io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  auto port = acceptor.local_endpoint().port();
  std::thread fake([&] {
    tcp::socket s(loop.io);
    acceptor.accept(s);
    const std::string got = readHead(s);
    char c;
    auto at = got.find("Sec-WebSocket-Key: ") + 19;
    auto key = got.substr(at, got.find("\r\n", at) - at);
    auto answer = base::bytesOf(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        acceptOf(key) + "\r\n\r\n");
    auto frame = testing::frame(1, true, base::bytesOf("hi"), false);
    answer.insert(answer.end(), frame.begin(), frame.end());
    asio::write(s, asio::buffer(answer));
    s.read_some(asio::buffer(&c, 1));
  });
  auto end = dial(loop, port, "ws://127.0.0.1:" + std::to_string(port) + "/hub");
  ASSERT_TRUE(end->waitFor(1));
  EXPECT_EQ(std::get<std::string>(end->messages[0]), "hi");
  loop.call([&] {
    end->ws->close(1000);
    return 0;
  });
  fake.join();
}

TEST(WsDoor, DialRefusesAnAnswerThatIsNotAnUpgrade) {
  Loop loop;
  struct Case {
    std::string answer;
    std::string reason;
  };
  const Case cases[] = {
      {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", "answered 403, not 101"},
      {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Accept: wrong\r\n\r\n",
       "an accept that is not the key's"},
      {"HTTP/1.1 101 Switching Protocols\r\n", "closed before it answered"},
      {std::string(9000, 'x'), "an answer too long to be a handshake's"},
  };
  for (const auto& c : cases) {
    tcp::acceptor acceptor(loop.io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    auto port = acceptor.local_endpoint().port();
    std::thread fake([&] {
      tcp::socket s(loop.io);
      acceptor.accept(s);
      readHead(s);
      char ch;
      asio::write(s, asio::buffer(c.answer));
      boost::system::error_code ignored;
      s.shutdown(tcp::socket::shutdown_send, ignored);
      s.read_some(asio::buffer(&ch, 1), ignored);
    });
    try {
      dial(loop, port, "ws://127.0.0.1:" + std::to_string(port) + "/hub");
      ADD_FAILURE() << "dialled through " << c.answer;
    } catch (const WsRefused& refused) {
      EXPECT_EQ(refused.reason(), c.reason);
    }
    fake.join();
  }
}

TEST(WsDoor, TlsConnectionsFitUnderAGuardedSocket) {
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_client);
  TlsConnection connection(asio::ssl::stream<tcp::socket>(io, tls));
  EXPECT_EQ(connection.remoteAddress(), "");
  connection.destroy();
}

}  // namespace
}  // namespace relay
