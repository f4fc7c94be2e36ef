#include "relay/ws_door/ws_dial.h"

#include <gtest/gtest.h>

#include "relay/ws_door/http_door.h"

namespace relay {
namespace {

TEST(WsDial, RequestNamesHostPortAndTarget) {
  struct Case {
    const char* url;
    const char* start;
  };
  const Case cases[] = {
      {"wss://relay.example/hub", "GET /hub HTTP/1.1\r\nHost: relay.example\r\n"},
      {"wss://relay.example:443/hub", "GET /hub HTTP/1.1\r\nHost: relay.example\r\n"},
      {"wss://relay.example:8443/hub", "GET /hub HTTP/1.1\r\nHost: relay.example:8443\r\n"},
      {"ws://relay.example:80", "GET / HTTP/1.1\r\nHost: relay.example\r\n"},
      {"ws://relay.example:443/a?b=c", "GET /a?b=c HTTP/1.1\r\nHost: relay.example:443\r\n"},
      {"wss://[2001:db8::1]:9000/hub", "GET /hub HTTP/1.1\r\nHost: [2001:db8::1]:9000\r\n"},
  };
  for (const auto& c : cases) {
    auto request = handshakeRequest(c.url, "a2V5a2V5a2V5a2V5a2V5aw==");
    ASSERT_TRUE(request) << c.url;
    EXPECT_EQ(request->substr(0, std::string(c.start).size()), c.start) << c.url;
    EXPECT_NE(request->find("\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                            "a2V5a2V5a2V5a2V5a2V5aw==\r\nSec-WebSocket-Version: 13\r\n\r\n"),
              std::string::npos);
  }
  EXPECT_FALSE(handshakeRequest("https://relay.example/hub", "k"));
}

TEST(WsDial, AnswerChecks) {
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  const std::string accept = "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
  struct Case {
    std::string head;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + accept, std::nullopt},
      {"HTTP/1.1 101\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n" + accept, std::nullopt},
      {"HTTP/1.1 403 Forbidden\r\n" + accept, "answered 403, not 101"},
      {"HTTP/1.0 101 Switching Protocols\r\n" + accept, "answered with no status, not 101"},
      {"HTTP/1.1 1010 Odd\r\n" + accept, "answered with no status, not 101"},
      {"HTTP/1.1 101 OK\r\nUpgrade websocket\r\n" + accept, "a header that is not one"},
      {"HTTP/1.1 101 OK\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n" + accept, "not upgraded to a WebSocket"},
      {"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: close\r\n" + accept, "not upgraded to a WebSocket"},
      {"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: x",
       "an accept that is not the key's"},
      {"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + accept +
           "\r\nSec-WebSocket-Extensions: permessage-deflate",
       "an extension nobody asked for"},
      {"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + accept + "\r\nSec-WebSocket-Protocol: chat",
       "a protocol nobody asked for"},
  };
  for (const auto& c : cases) EXPECT_EQ(checkAnswer(base::bytesOf(c.head), key), c.refusal) << c.head;
}

TEST(WsDial, AcceptValueAndEndOfHead) {
  EXPECT_EQ(acceptOf("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_EQ(acceptOf(" dGhlIHNhbXBsZSBub25jZQ== "), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_EQ(endOfHead(base::bytesOf("a\r\n\r\nb")), 1);
  EXPECT_EQ(endOfHead(base::bytesOf("a\r\n\rb")), -1);
}

}  // namespace
}  // namespace relay
