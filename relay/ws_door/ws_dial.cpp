#include "relay/ws_door/ws_dial.h"

#include <openssl/rand.h>

#include <algorithm>
#include <boost/system/system_error.hpp>
#include <cctype>
#include <vector>

#include "relay/ws_door/http_door.h"
#include "base/text.h"

namespace relay {

namespace asio = boost::asio;

namespace {

constexpr std::size_t answerLimit = 8192;


std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

struct Target {
  bool secure = false;
  std::string host;
  int port = 0;
  std::string path;
};

std::optional<Target> targetOf(std::string_view url) {
  Target t;
  auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  std::string name = base::asciiLower(url.substr(0, scheme));
  if (name == "wss") {
    t.secure = true;
  } else if (name != "ws") {
    return std::nullopt;
  }
  url.remove_prefix(scheme + 3);
  auto pathAt = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, pathAt);
  std::string_view rest = pathAt == std::string_view::npos ? std::string_view() : url.substr(pathAt);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    t.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
    }
  } else {
    auto colon = authority.find(':');
    t.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  if (t.host.empty()) return std::nullopt;
  t.port = t.secure ? 443 : 80;
  if (!portText.empty()) {
    int port = 0;
    for (char c : portText) {
      if (c < '0' || c > '9' || port > 65535) return std::nullopt;
      port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    t.port = port;
  }
  auto fragment = rest.find('#');
  rest = rest.substr(0, fragment);
  auto query = rest.find('?');
  std::string_view path = rest.substr(0, query);
  t.path = path.empty() ? "/" : std::string(path);
  if (query != std::string_view::npos) t.path += std::string(rest.substr(query));
  return t;
}

}  // namespace

std::optional<std::string> handshakeRequest(std::string_view url, std::string_view key) {
  auto target = targetOf(url);
  if (!target) return std::nullopt;
  std::string host = target->host.find(':') != std::string::npos ? "[" + target->host + "]" : target->host;
  int defaultPort = target->secure ? 443 : 80;
  std::string portPart = target->port == defaultPort ? "" : ":" + std::to_string(target->port);
  return "GET " + target->path + " HTTP/1.1\r\nHost: " + host + portPart +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + std::string(key) +
         "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

long endOfHead(base::ByteView bytes) {
  static const std::uint8_t mark[] = {'\r', '\n', '\r', '\n'};
  auto it = std::search(bytes.begin(), bytes.end(), std::begin(mark), std::end(mark));
  return it == bytes.end() ? -1 : static_cast<long>(it - bytes.begin());
}

std::optional<std::string> checkAnswer(base::ByteView head, std::string_view key) {
  // Latin-1: each byte is one character, which for the checks below means comparing bytes.
  std::string text(head.begin(), head.end());
  std::vector<std::string_view> lines;
  std::string_view all = text;
  while (true) {
    auto end = all.find("\r\n");
    lines.push_back(all.substr(0, end));
    if (end == std::string_view::npos) break;
    all.remove_prefix(end + 2);
  }
  std::string_view status = lines.front();
  std::string code = "with no status";
  if (status.size() >= 12 && status.substr(0, 9) == "HTTP/1.1 " &&
      std::isdigit(static_cast<unsigned char>(status[9])) &&
      std::isdigit(static_cast<unsigned char>(status[10])) &&
      std::isdigit(static_cast<unsigned char>(status[11])) && (status.size() == 12 || status[12] == ' ')) {
    code = std::string(status.substr(9, 3));
  }
  if (code != "101") return "answered " + code + ", not 101";

  std::vector<std::pair<std::string, std::string>> headers;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto colon = lines[i].find(':');
    if (colon == std::string_view::npos || colon < 1) return std::string("a header that is not one");
    headers.emplace_back(base::asciiLower(trim(lines[i].substr(0, colon))),
                         std::string(trim(lines[i].substr(colon + 1))));
  }
  auto valueOf = [&](std::string_view name) -> std::optional<std::string> {
    std::optional<std::string> value;
    for (auto& [n, v] : headers) {
      if (n != name) continue;
      value = value ? *value + ", " + v : v;
    }
    return value;
  };
  auto upgrade = valueOf("upgrade");
  if (!upgrade || base::asciiLower(*upgrade) != "websocket") return std::string("not upgraded to a WebSocket");
  auto connection = valueOf("connection");
  bool upgradeToken = false;
  if (connection) {
    std::string_view rest = *connection;
    std::string low = base::asciiLower(rest);
    rest = low;
    while (true) {
      auto comma = rest.find(',');
      if (trim(rest.substr(0, comma)) == "upgrade") upgradeToken = true;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (!upgradeToken) return std::string("not upgraded to a WebSocket");
  auto accept = valueOf("sec-websocket-accept");
  if (!accept || *accept != acceptOf(key)) return std::string("an accept that is not the key's");
  auto extensions = valueOf("sec-websocket-extensions");
  if (extensions && !extensions->empty()) return std::string("an extension nobody asked for");
  auto protocol = valueOf("sec-websocket-protocol");
  if (protocol && !protocol->empty()) return std::string("a protocol nobody asked for");
  return std::nullopt;
}

namespace {

struct Dial : std::enable_shared_from_this<Dial> {
  std::unique_ptr<RawConnection> connection;
  std::string key;
  std::string request;
  base::Bytes answer;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(4096);
  DialDone done;

  void fail(std::exception_ptr error) {
    connection->destroy();
    auto d = std::move(done);
    done = nullptr;
    if (d) d(nullptr, error);
  }

  void readHead() {
    connection->readSome(asio::buffer(buffer), [self = shared_from_this()](
                                                   const boost::system::error_code& error, std::size_t n) {
      if (error == asio::error::eof)
        return self->fail(std::make_exception_ptr(WsRefused("closed before it answered")));
      if (error) return self->fail(std::make_exception_ptr(boost::system::system_error(error)));
      self->answer.insert(self->answer.end(), self->buffer.begin(),
                          self->buffer.begin() + static_cast<long>(n));
      long end = endOfHead(self->answer);
      if (end < 0) {
        if (self->answer.size() > answerLimit)
          return self->fail(std::make_exception_ptr(WsRefused("an answer too long to be a handshake's")));
        return self->readHead();
      }
      auto refusal =
          checkAnswer(base::ByteView(self->answer).first(static_cast<std::size_t>(end)), self->key);
      if (refusal) return self->fail(std::make_exception_ptr(WsRefused(*refusal)));
      base::Bytes rest(self->answer.begin() + end + 4, self->answer.end());
      auto executor = self->connection->executor();
      auto guarded = GuardedSocket::make(std::move(self->connection), FrameGuard(131072),
                                         WireBudget::shared(executor), std::move(rest));
      auto d = std::move(self->done);
      d(WebSocket::make(std::move(guarded), WebSocket::Role::client), nullptr);
    });
  }
};

}  // namespace

void dialGuarded(std::unique_ptr<RawConnection> connection, std::string url, DialDone done) {
  auto dial = std::make_shared<Dial>();
  dial->connection = std::move(connection);
  dial->done = std::move(done);
  std::uint8_t raw[16];
  if (RAND_bytes(raw, sizeof raw) != 1)
    return dial->fail(std::make_exception_ptr(std::runtime_error("no random bytes for the key")));
  dial->key = base::toBase64(base::ByteView(raw, sizeof raw));
  auto request = handshakeRequest(url, dial->key);
  if (!request) return dial->fail(std::make_exception_ptr(std::invalid_argument("not a WebSocket address")));
  dial->request = std::move(*request);
  dial->readHead();
  dial->connection->write({asio::buffer(dial->request)},
                          [dial](const boost::system::error_code& error, std::size_t) {
                            if (error && dial->done)
                              dial->fail(std::make_exception_ptr(boost::system::system_error(error)));
                          });
}

}  // namespace relay
