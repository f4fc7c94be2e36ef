#include "app/settings/services/api_remote.h"

#include <libsoup/soup.h>

#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/net/tunnel/outgoing.h"
#include "app/settings/services/abuse_report.h"
#include "app/settings/services/api.h"
#include "app/settings/services/facade_secret_store.h"
#include "base/gio_task.h"
#include "base/text.h"

#ifndef ZELKO_DEFAULT_HUB
#define ZELKO_DEFAULT_HUB "ws://127.0.0.1:7780/hub"
#endif

namespace services {
namespace {

constexpr const char* kSecretAccount = "api_secret";
constexpr const char* kSecretSetKey = "api_secret_set";
constexpr base::Millis kOpenLimit{15'000};
constexpr guint kPingSeconds = 25;

std::string relayOf(const std::string& hub) {
  const std::string ending = "/hub";
  if (hub.size() >= ending.size() && hub.compare(hub.size() - ending.size(), ending.size(), ending) == 0) {
    return hub.substr(0, hub.size() - ending.size()) + "/relay";
  }
  return "";
}

std::string cutReason(const std::string& reason) {
  if (base::utf16Length(reason) <= 80) return reason;
  return cutUtf16(reason, 80) + "\u2026";
}

}  // namespace

// What a socket's signal handlers reach: the link while it lives, and the seal of the frames.
struct ApiRemote::Link {
  ApiRemote* remote;
  std::weak_ptr<char> alive;
  std::shared_ptr<ApiSeal> seal;
};

ApiRemote::ApiRemote(std::shared_ptr<desktop::SecretStore> secrets, base::Clock* clock)
    : secrets_(std::move(secrets)), clock_(clock ? clock : &base::Clock::current()) {
  session = [] { return net::Outgoing::instance().session(); };
}

ApiRemote::~ApiRemote() {
  wanted_ = false;
  close();
}

ApiRemote& ApiRemote::instance() {
  static ApiRemote remote(std::make_shared<FacadeSecretStore>(core::Sms::instance()));
  return remote;
}

bool ApiRemote::on(const core::AppState& state) {
  return state.flag("api_remote", false);
}

base::Task<std::string> ApiRemote::connection(core::AppState& state) {
  // A string an earlier build left in the settings moves into the secret store.
  const std::string legacy = state.choice(kSecretAccount, "");
  if (!legacy.empty()) {
    state.set(kSecretAccount, "");
    if (ApiSeal::secretOf(legacy)) {
      const bool kept = co_await secrets_->write(kSecretAccount, legacy);
      if (kept) {
        secret_ = legacy;
        state.setFlag(kSecretSetKey, true);
      }
    }
  }
  if (!secret_) {
    const std::optional<std::string> kept = co_await secrets_->read(kSecretAccount);
    secret_ = kept.value_or("");
  }
  if (ApiSeal::secretOf(*secret_)) co_return *secret_;
  co_return co_await newConnection(state);
}

base::Task<std::string> ApiRemote::newConnection(core::AppState& state) {
  const std::string made = ApiSeal::newSecret();
  const bool kept = co_await secrets_->write(kSecretAccount, made);
  secret_ = made;
  state.setFlag(kSecretSetKey, kept);
  co_return made;
}

std::string ApiRemote::relayBase() const {
  const std::string hub = hubUrl ? hubUrl() : std::string();
  std::string relay = relayOf(hub);
  return relay.empty() ? relayOf(ZELKO_DEFAULT_HUB) : relay;
}

int ApiRemote::retrySeconds(int failures) {
  const int n = std::clamp(failures, 1, 5);
  return std::clamp(2 << n, 4, 60);
}

base::Task<void> ApiRemote::apply(core::AppState& state) {
  std::weak_ptr<char> alive = alive_;
  if (!on(state)) {
    wanted_ = false;
    identity_.reset();
    close();
    status_.set("off");
    co_return;
  }
  const std::string secret = co_await connection(state);
  if (alive.expired()) co_return;
  const std::string identity = secret + " " + relayBase();
  if (wanted_ && identity_ == identity && socket_) co_return;
  wanted_ = true;
  identity_ = identity;
  failures_ = 0;
  close();
  connect(std::make_shared<ApiSeal>(*ApiSeal::secretOf(secret)));
}

void ApiRemote::close() {
  if (retry_) clock_->cancel(*retry_);
  retry_.reset();
  if (socket_) {
    SoupWebsocketConnection* socket = socket_;
    socket_ = nullptr;
    g_signal_handlers_disconnect_matched(socket, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, link_);
    link_ = nullptr;
    if (soup_websocket_connection_get_state(socket) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
    }
    g_object_unref(socket);
  }
}

void ApiRemote::connect(std::shared_ptr<ApiSeal> seal) {
  if (!wanted_) return;
  connectTask(std::move(seal));
}

base::Task<void> ApiRemote::connectTask(std::shared_ptr<ApiSeal> seal) {
  std::weak_ptr<char> alive = alive_;
  status_.set("connecting");
  const std::optional<std::string> identity = identity_;
  const std::string address = relayBase() + "/" + seal->channel();

  GCancellable* cancel = g_cancellable_new();
  const base::Clock::TimerId limit = clock_->schedule(kOpenLimit, [cancel] { g_cancellable_cancel(cancel); });
  SoupWebsocketConnection* socket = nullptr;
  std::string failure;
  try {
    SoupMessage* message = soup_message_new("GET", address.c_str());
    if (!message) throw std::runtime_error("the relay address is not valid");
    SoupSession* from = session();
    auto opening = base::gioCall<SoupWebsocketConnection*>(
        [&](GAsyncReadyCallback done, gpointer data) {
          soup_session_websocket_connect_async(from, message, nullptr, nullptr, G_PRIORITY_DEFAULT, cancel,
                                               done, data);
        },
        [](GObject* source, GAsyncResult* result) {
          GError* error = nullptr;
          SoupWebsocketConnection* made =
              soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
          if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            throw std::runtime_error("timed out");
          }
          base::throwIfError(error);
          return made;
        });
    g_object_unref(message);
    socket = co_await opening;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!alive.expired()) clock_->cancel(limit);
  g_object_unref(cancel);
  if (alive.expired()) {
    if (socket) g_object_unref(socket);
    co_return;
  }
  if (!socket) {
    socket_ = nullptr;
    lost(failure, nullptr);
    co_return;
  }
  if (!wanted_ || identity_ != identity) {
    soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
    g_object_unref(socket);
    co_return;
  }
  soup_websocket_connection_set_keepalive_interval(socket, kPingSeconds);
  socket_ = socket;
  auto* link = new Link{this, alive_, seal};
  link_ = link;
  g_signal_connect_data(
      socket, "message",
      G_CALLBACK(+[](SoupWebsocketConnection* from, gint type, GBytes* message, gpointer data) {
        auto* l = static_cast<Link*>(data);
        if (l->alive.expired()) return;
        gsize size = 0;
        const char* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
        l->remote->heard(from, l->seal, type, std::string(bytes ? bytes : "", size));
      }),
      link, [](gpointer data, GClosure*) { delete static_cast<Link*>(data); }, GConnectFlags(0));
  g_signal_connect(socket, "closed", G_CALLBACK(+[](SoupWebsocketConnection* from, gpointer data) {
                     auto* l = static_cast<Link*>(data);
                     if (!l->alive.expired()) l->remote->lost("the relay closed the link", from);
                   }),
                   link);
  g_signal_connect(socket, "error",
                   G_CALLBACK(+[](SoupWebsocketConnection* from, GError* error, gpointer data) {
                     auto* l = static_cast<Link*>(data);
                     if (!l->alive.expired()) l->remote->lost(error ? error->message : "error", from);
                   }),
                   link);
  base::OrderedJson join;
  join["auth"] = seal->auth();
  join["role"] = "phone";
  soup_websocket_connection_send_text(socket, base::compact(join).c_str());
}

void ApiRemote::lost(const std::string& reason, SoupWebsocketConnection* socket) {
  if (socket && socket != socket_) return;
  if (socket_) {
    SoupWebsocketConnection* gone = socket_;
    socket_ = nullptr;
    g_signal_handlers_disconnect_matched(gone, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, link_);
    link_ = nullptr;
    g_object_unref(gone);
  }
  if (!wanted_ || !identity_) return;
  ++failures_;
  const int delay = retrySeconds(failures_);
  status_.set("Not connected (" + cutReason(reason) + "); trying again in " + std::to_string(delay) + " s");
  if (retry_) clock_->cancel(*retry_);
  auto secret = ApiSeal::secretOf(identity_->substr(0, identity_->find(' ')));
  auto seal = std::make_shared<ApiSeal>(*secret);
  std::weak_ptr<char> alive = alive_;
  retry_ = clock_->schedule(base::Millis(delay * 1000), [this, alive, seal] {
    if (alive.expired()) return;
    retry_.reset();
    connect(seal);
  });
}

void ApiRemote::heard(SoupWebsocketConnection* socket, std::shared_ptr<ApiSeal> seal, int type,
                      std::string bytes) {
  if (type == SOUP_WEBSOCKET_DATA_TEXT) {
    auto parsed = base::parseJson(bytes);
    if (!parsed || !parsed->is_object()) return;
    if (parsed->contains("ok") && (*parsed)["ok"] == false) {
      const auto err = parsed->find("err");
      const std::string reason =
          err != parsed->end() && err->is_string() ? err->get<std::string>() : "no reason given";
      status_.set("The relay refused the link: " + reason);
      return;
    }
    if (parsed->contains("peer")) {
      failures_ = 0;
      status_.set((*parsed)["peer"] == true ? "connected" : "waiting");
    }
    return;
  }
  auto plain = seal->open(base::bytesOf(bytes));
  if (!plain) return;
  std::weak_ptr<char> alive = alive_;
  g_object_ref(socket);
  [](ApiRemote* self, std::weak_ptr<char> alive, SoupWebsocketConnection* socket,
     std::shared_ptr<ApiSeal> seal, base::Bytes plain) -> base::Task<void> {
    ApiJson answer;
    auto request = base::parseOrderedJson(base::textOf(plain));
    if (!request || !request->is_object()) {
      answer = ApiJson::parse(
          R"({"ok":false,"error":{"code":"bad_params","message":"The request is not JSON."}})");
    } else {
      try {
        answer = co_await Api::instance().answer(*request, "relay");
      } catch (const std::exception& error) {
        answer = ApiJson::object();
        answer["ok"] = false;
        answer["error"] = ApiError("failed", error.what()).toJson();
      }
    }
    if (!alive.expired() && self->socket_ == socket &&
        soup_websocket_connection_get_state(socket) == SOUP_WEBSOCKET_STATE_OPEN) {
      const base::Bytes sealed = seal->seal(base::bytesOf(base::compact(answer)));
      soup_websocket_connection_send_binary(socket, sealed.data(), sealed.size());
    }
    g_object_unref(socket);
  }(this, alive, socket, seal, std::move(*plain));
}

}  // namespace services
