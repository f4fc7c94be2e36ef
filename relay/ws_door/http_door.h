#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <memory>
#include <string>

#include "relay/ws_door/web_socket.h"
#include "relay/ws_door/wire_budget.h"

namespace relay {

// One HTTP request that reached the relay's door, with the connection it came on. Answering it or upgrading
// it takes the connection; a request dropped without either closes the connection.
class DoorRequest : public std::enable_shared_from_this<DoorRequest> {
 public:
  using Head = boost::beast::http::request<boost::beast::http::string_body>;

  DoorRequest(boost::asio::ip::tcp::socket socket, Head head, boost::beast::flat_buffer rest);
  ~DoorRequest();

  const Head& head() const { return head_; }
  const std::string& remoteAddress() const { return remoteAddress_; }
  std::string path() const;
  // A short plain answer; the connection closes after it.
  void answer(unsigned status, std::string body = {}, std::string_view type = "text/plain; charset=utf-8");
  bool taken() const { return taken_; }
  // Whether the head is a WebSocket opening handshake (the key aside).
  bool asksUpgrade() const;

 private:
  friend void upgradeGuarded(const std::shared_ptr<DoorRequest>&, WireBudget*,
                             std::function<void(std::shared_ptr<WebSocket>)>);
  boost::asio::ip::tcp::socket socket_;
  Head head_;
  boost::beast::flat_buffer rest_;
  std::string remoteAddress_;
  bool taken_ = false;
};

using DoorHandler = std::function<void(std::shared_ptr<DoorRequest>)>;

// The Sec-WebSocket-Accept value of a Sec-WebSocket-Key.
std::string acceptOf(std::string_view key);

// Answers the WebSocket opening handshake itself and hands the open WebSocket (server role, over a guarded
// socket with the door's message limit) to done; a request that is not an acceptable upgrade is answered 400
// and done gets nothing. Without a budget the process's shared one is used.
void upgradeGuarded(const std::shared_ptr<DoorRequest>& request, WireBudget* budget,
                    std::function<void(std::shared_ptr<WebSocket>)> done);

// The relay's HTTP listener: reads one request head per connection and hands it on.
class HttpDoor {
 public:
  static constexpr std::size_t headLimit = 8192;
  static constexpr std::size_t bodyLimit = 65536;
  static constexpr auto requestWait = std::chrono::seconds(10);

  HttpDoor(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, DoorHandler handler);
  ~HttpDoor();
  std::uint16_t port() const;
  void stop();

 private:
  void acceptNext();
  void readRequest(boost::asio::ip::tcp::socket socket);

  boost::asio::ip::tcp::acceptor acceptor_;
  DoorHandler handler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace relay
