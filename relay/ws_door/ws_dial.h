#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "relay/ws_door/raw_connection.h"
#include "relay/ws_door/web_socket.h"

namespace relay {

// A far end whose handshake answer the relay does not take.
class WsRefused : public std::runtime_error {
 public:
  explicit WsRefused(const std::string& reason) : std::runtime_error(reason) {}
  std::string reason() const { return what(); }
};

// The opening request for a ws:// or wss:// URL with the given key; nullopt for a URL of another shape.
std::optional<std::string> handshakeRequest(std::string_view url, std::string_view key);
// Index of the first CR LF CR LF, or -1.
long endOfHead(base::ByteView bytes);
// Checks an answer head (the bytes before CR LF CR LF) strictly; the refusal reason, or nullopt when good.
std::optional<std::string> checkAnswer(base::ByteView head, std::string_view key);

using DialDone = std::function<void(std::shared_ptr<WebSocket>, std::exception_ptr)>;

// Runs the client handshake over an open connection (plain, or TLS already negotiated) for that URL, then
// the WebSocket in the client role over a guarded socket with the dialled message limit, accounted in the
// process's shared budget. On failure the connection is destroyed and done gets the error.
void dialGuarded(std::unique_ptr<RawConnection> connection, std::string url, DialDone done);

}  // namespace relay
