#include "relay/ws_door/http_door.h"

#include <boost/asio/write.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>

#include "relay/sha1/sha1.h"

namespace relay {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<std::string> keyOf(const DoorRequest::Head& head) {
  if (head.count(http::field::sec_websocket_key) != 1) return std::nullopt;
  std::string_view key = trim(head[http::field::sec_websocket_key]);
  if (key.empty() || key.size() > 64) return std::nullopt;
  for (char c : key)
    if (c < 33 || c > 126) return std::nullopt;
  return std::string(key);
}

bool isUpgrade(const DoorRequest::Head& head) {
  if (head.method() != http::verb::get || head.version() < 11) return false;
  if (head.count(http::field::upgrade) != 1 || !sameWord(trim(head[http::field::upgrade]), "websocket"))
    return false;
  if (head.count(http::field::sec_websocket_version) != 1 ||
      trim(head[http::field::sec_websocket_version]) != "13")
    return false;
  bool upgradeToken = false;
  for (auto it = head.find(http::field::connection);
       it != head.end() && it->name() == http::field::connection; ++it) {
    std::string_view value = it->value();
    while (!value.empty()) {
      auto comma = value.find(',');
      if (sameWord(trim(value.substr(0, comma)), "upgrade")) upgradeToken = true;
      if (comma == std::string_view::npos) break;
      value.remove_prefix(comma + 1);
    }
  }
  return upgradeToken;
}

}  // namespace

std::string acceptOf(std::string_view key) {
  std::string text(trim(key));
  text += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  return base::toBase64(sha1(base::bytesOf(text)));
}

DoorRequest::DoorRequest(tcp::socket socket, Head head, boost::beast::flat_buffer rest)
    : socket_(std::move(socket)), head_(std::move(head)), rest_(std::move(rest)) {
  boost::system::error_code error;
  auto endpoint = socket_.remote_endpoint(error);
  if (!error) {
    auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
      address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    remoteAddress_ = address.to_string();
  }
}

DoorRequest::~DoorRequest() {
  boost::system::error_code ignored;
  if (!taken_) socket_.close(ignored);
}

bool DoorRequest::asksUpgrade() const {
  return isUpgrade(head_);
}

std::string DoorRequest::path() const {
  std::string_view target = head_.target();
  return std::string(target.substr(0, target.find('?')));
}

void DoorRequest::answer(unsigned status, std::string body, std::string_view type) {
  if (taken_) return;
  taken_ = true;
  struct Answer {
    tcp::socket socket;
    std::string text;
  };
  auto reason = http::obsolete_reason(static_cast<http::status>(status));
  auto state = std::make_shared<Answer>(Answer{std::move(socket_), {}});
  state->text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  if (!body.empty()) state->text += "Content-Type: " + std::string(type) + "\r\n";
  state->text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  asio::async_write(state->socket, asio::buffer(state->text),
                    [state](const boost::system::error_code&, std::size_t) {
                      boost::system::error_code ignored;
                      state->socket.shutdown(tcp::socket::shutdown_both, ignored);
                      state->socket.close(ignored);
                    });
}

void upgradeGuarded(const std::shared_ptr<DoorRequest>& request, WireBudget* budget,
                    std::function<void(std::shared_ptr<WebSocket>)> done) {
  auto key = keyOf(request->head());
  if (!key || !isUpgrade(request->head()) || request->taken()) {
    request->answer(400);
    done(nullptr);
    return;
  }
  request->taken_ = true;
  struct Upgrade {
    tcp::socket socket;
    std::string text;
    base::Bytes rest;
  };
  auto state = std::make_shared<Upgrade>(Upgrade{std::move(request->socket_), {}, {}});
  auto rest = request->rest_.data();
  const auto* restBytes = static_cast<const std::uint8_t*>(rest.data());
  state->rest.assign(restBytes, restBytes + rest.size());
  state->text =
      "HTTP/1.1 101 Switching Protocols\r\nconnection: Upgrade\r\nupgrade: "
      "websocket\r\nSec-WebSocket-Accept: " +
      acceptOf(*key) + "\r\ncontent-length: 0\r\n\r\n";
  WireBudget* chosen = budget;
  asio::async_write(
      state->socket, asio::buffer(state->text),
      [state, chosen, done = std::move(done)](const boost::system::error_code& error, std::size_t) {
        if (error) {
          done(nullptr);
          return;
        }
        auto executor = state->socket.get_executor();
        WireBudget& used = chosen != nullptr ? *chosen : WireBudget::shared(executor);
        auto guarded = GuardedSocket::make(std::make_unique<TcpConnection>(std::move(state->socket)),
                                           FrameGuard(1048576), used, std::move(state->rest));
        done(WebSocket::make(std::move(guarded), WebSocket::Role::server));
      });
}

HttpDoor::HttpDoor(asio::io_context& io, const tcp::endpoint& endpoint, DoorHandler handler)
    : acceptor_(io), handler_(std::move(handler)) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  acceptNext();
}

HttpDoor::~HttpDoor() {
  *alive_ = false;
  stop();
}

std::uint16_t HttpDoor::port() const {
  boost::system::error_code error;
  auto endpoint = acceptor_.local_endpoint(error);
  return error ? 0 : endpoint.port();
}

void HttpDoor::stop() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
}

void HttpDoor::acceptNext() {
  std::weak_ptr<bool> alive = alive_;
  acceptor_.async_accept([this, alive](const boost::system::error_code& error, tcp::socket socket) {
    auto a = alive.lock();
    if (!a || !*a) return;
    if (error) {
      if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
    } else {
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      readRequest(std::move(socket));
    }
    acceptNext();
  });
}

void HttpDoor::readRequest(tcp::socket socket) {
  struct Reading {
    tcp::socket socket;
    boost::beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    asio::steady_timer timer;
    explicit Reading(tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
  };
  auto reading = std::make_shared<Reading>(std::move(socket));
  reading->parser.header_limit(headLimit);
  reading->parser.body_limit(bodyLimit);
  reading->timer.expires_after(requestWait);
  std::weak_ptr<Reading> weak = reading;
  reading->timer.async_wait([weak](const boost::system::error_code& error) {
    if (error) return;
    if (auto r = weak.lock()) {
      boost::system::error_code ignored;
      r->socket.close(ignored);
    }
  });
  std::weak_ptr<bool> alive = alive_;
  http::async_read(
      reading->socket, reading->buffer, reading->parser,
      [this, alive, reading](const boost::system::error_code& error, std::size_t) {
        reading->timer.cancel();
        auto a = alive.lock();
        if (!a || !*a || !reading->socket.is_open()) return;
        if (error) {
          // A request the parser refuses gets a plain 400; a peer that went away gets nothing.
          if (error.category() == boost::beast::http::make_error_code(http::error::bad_target).category() &&
              error != http::error::end_of_stream)
            DoorRequest(std::move(reading->socket), {}, {}).answer(400);
          return;
        }
        auto request = std::make_shared<DoorRequest>(std::move(reading->socket), reading->parser.release(),
                                                     std::move(reading->buffer));
        handler_(std::move(request));
      });
}

}  // namespace relay
