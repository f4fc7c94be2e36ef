#include "app/net/relay_carrier/web_socket_link.h"

#include "base/main_loop.h"

namespace net {

std::shared_ptr<WebSocketLink> WebSocketLink::wrap(SoupWebsocketConnection* connection, base::Clock& clock) {
  std::shared_ptr<WebSocketLink> link(new WebSocketLink(connection, clock));
  link->start();
  return link;
}

WebSocketLink::WebSocketLink(SoupWebsocketConnection* connection, base::Clock& clock)
    : connection_(SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection))), clock_(clock) {}

WebSocketLink::~WebSocketLink() {
  for (gulong h : handlers_)
    if (h) g_signal_handler_disconnect(connection_, h);
  if (soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(connection_, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
  }
  g_object_unref(connection_);
}

void WebSocketLink::start() {
  soup_websocket_connection_set_max_incoming_payload_size(connection_, kMaxIncoming);
  soup_websocket_connection_set_keepalive_interval(connection_,
                                                   static_cast<guint>(kPingEvery.count() / 1000));

  // Signal handlers hold a weak reference: the link may go while the connection still emits.
  auto* weak = new std::weak_ptr<WebSocketLink>(shared_from_this());
  auto destroy = +[](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<WebSocketLink>*>(data); };
  auto onMessage = +[](SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
    auto self = static_cast<std::weak_ptr<WebSocketLink>*>(data)->lock();
    if (!self || self->ended_) return;
    gsize size = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(message, &size));
    if (type == SOUP_WEBSOCKET_DATA_TEXT) {
      self->take(std::string(reinterpret_cast<const char*>(bytes), size));
    } else {
      self->take(base::Bytes(bytes, bytes + size));
    }
  };
  auto onClosed = +[](SoupWebsocketConnection*, gpointer data) {
    if (auto self = static_cast<std::weak_ptr<WebSocketLink>*>(data)->lock()) self->ended();
  };
  auto onPong = +[](SoupWebsocketConnection*, GBytes*, gpointer data) {
    if (auto self = static_cast<std::weak_ptr<WebSocketLink>*>(data)->lock()) self->pongSinceCheck_ = true;
  };
  auto connect = [&](const char* signal, GCallback callback) {
    return g_signal_connect_data(connection_, signal, callback, new std::weak_ptr<WebSocketLink>(*weak),
                                 destroy, GConnectFlags(0));
  };
  handlers_[0] = connect("message", G_CALLBACK(onMessage));
  handlers_[1] = connect("closed", G_CALLBACK(onClosed));
  handlers_[2] = connect("pong", G_CALLBACK(onPong));
  delete weak;

  std::weak_ptr<WebSocketLink> self = shared_from_this();
  pingCheck_ = base::Timer::periodic(
      kPingEvery,
      [self] {
        auto link = self.lock();
        if (!link || link->ended_) return;
        if (!link->pongSinceCheck_) {
          soup_websocket_connection_close(link->connection_, SOUP_WEBSOCKET_CLOSE_GOING_AWAY,
                                          "no answer to pings");
          return;
        }
        link->pongSinceCheck_ = false;
      },
      clock_);
  if (soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_CLOSED) ended();
}

void WebSocketLink::take(HubMessage message) {
  if (handedOver_) {
    said_.add(std::move(message));
  } else {
    early_.push_back(std::move(message));
  }
}

base::Stream<HubMessage>& WebSocketLink::said() {
  if (!flushPosted_) {
    flushPosted_ = true;
    // After the caller has subscribed: everything kept so far, then the end if it came already.
    std::weak_ptr<WebSocketLink> weak = shared_from_this();
    base::post([weak] {
      auto self = weak.lock();
      if (!self) return;
      self->handedOver_ = true;
      for (auto& m : self->early_)
        self->said_.add(std::move(m));
      self->early_.clear();
      if (self->ended_) self->said_.close();
    });
  }
  return said_;
}

void WebSocketLink::ended() {
  if (ended_) return;
  ended_ = true;
  pingCheck_.cancel();
  const int code = soup_websocket_connection_get_close_code(connection_);
  if (code != 0) closeCode_ = code;
  if (handedOver_) said_.close();
  if (!closed_.isCompleted()) closed_.complete();
}

void WebSocketLink::say(const HubMessage& message) {
  if (ended_ || soup_websocket_connection_get_state(connection_) != SOUP_WEBSOCKET_STATE_OPEN) return;
  if (const auto* text = std::get_if<std::string>(&message)) {
    // Texts on this link are JSON written by us, without NUL bytes.
    soup_websocket_connection_send_text(connection_, text->c_str());
  } else {
    const auto& bytes = std::get<base::Bytes>(message);
    soup_websocket_connection_send_binary(connection_, bytes.data(), bytes.size());
  }
}

base::Task<void> WebSocketLink::close() {
  if (!ended_ && soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(connection_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  }
  return closed_.task();
}

}  // namespace net
