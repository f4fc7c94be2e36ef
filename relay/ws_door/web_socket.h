#pragma once

#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/bytes.h"
#include "relay/ws_door/guarded_socket.h"

namespace relay {

// The relay's WebSocket protocol engine (RFC 6455, no extensions, no subprotocols) over a guarded socket, in
// the server role for the door and the client role for dialled links. One message at a time is assembled; the
// guard below has already bounded its size and pieces.
class WebSocket : public std::enable_shared_from_this<WebSocket> {
 public:
  enum class Role { server, client };
  using Message = std::variant<std::string, base::Bytes>;

  struct Listener {
    std::function<void(Message&&)> message;
    // The connection has ended, by either side or by failure. Runs once.
    std::function<void()> done;
  };

  static constexpr auto closeWait = std::chrono::seconds(5);

  static std::shared_ptr<WebSocket> make(std::shared_ptr<GuardedSocket> socket, Role role);
  ~WebSocket();

  // Starts reading; messages that arrived with the handshake are delivered first.
  void listen(Listener listener);
  // False, with nothing sent, once the WebSocket is no longer open.
  bool add(std::string_view text);
  bool add(base::ByteView binary);
  bool add(const Message& message);
  // Sends a close frame (code and reason optional) and ends the connection when the peer answers or after
  // closeWait. Safe to call more than once.
  void close(std::optional<int> code = std::nullopt, std::string_view reason = {});
  // Pings the peer every interval; a peer that has not answered the previous ping is closed with 1001.
  void setPingInterval(std::chrono::milliseconds interval);

  bool isOpen() const { return state_ == State::open; }
  // The code and reason of the close frame the peer sent, when it sent one.
  std::optional<int> closeCode() const { return closeCode_; }
  const std::string& closeReason() const { return closeReason_; }
  // The wire hold of the guarded socket under this WebSocket.
  WireHold* hold() const { return socket_->hold().get(); }
  std::string remoteAddress() const { return socket_->remoteAddress(); }
  const GuardedSocket& socket() const { return *socket_; }

  struct Key {};
  WebSocket(Key, std::shared_ptr<GuardedSocket> socket, Role role);

 private:
  enum class State { open, closing, closed };
  void onBytes(base::ByteView bytes);
  bool parseOne();
  void onFrame(int opcode, bool fin, base::Bytes payload);
  void onClose(base::ByteView payload);
  bool sendFrame(int opcode, base::ByteView payload);
  void fail(int code);
  void finish();
  void ping();

  std::shared_ptr<GuardedSocket> socket_;
  Role role_;
  State state_ = State::open;
  Listener listener_;
  base::Bytes inBuffer_;
  std::size_t inStart_ = 0;
  int messageOpcode_ = 0;
  base::Bytes message_;
  bool closeSent_ = false;
  std::optional<int> closeCode_;
  std::string closeReason_;
  bool finished_ = false;
  std::unique_ptr<boost::asio::steady_timer> closeTimer_;
  std::unique_ptr<boost::asio::steady_timer> pingTimer_;
  std::chrono::milliseconds pingInterval_{0};
  bool awaitingPong_ = false;
};

}  // namespace relay
