#include "app/settings/services/api_server.h"

#include <ifaddrs.h>
#include <libsoup/soup.h>
#include <netdb.h>

#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/settings/services/api.h"
#include "app/settings/services/facade_secret_store.h"
#include "base/bytes.h"
#include "base/text.h"
#include "crypto/random.h"

namespace services {
namespace {

constexpr long long kDefaultPort = 8765;
constexpr std::size_t kTokenBytes = 24;
constexpr std::size_t kTokenAtLeast = 32;
constexpr const char* kTokenAccount = "api_token";
// The settings say only whether a token is kept; the token itself is in the secret store.
constexpr const char* kTokenSetKey = "api_token_set";
constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHelp =
    "Corvel API. GET /api with \"Authorization: Bearer <token>\" (Settings \u203a API) lists every method.\n";

ApiJson errorBody(const std::string& code, const std::string& message) {
  ApiJson body;
  body["ok"] = false;
  body["error"] = ApiError(code, message).toJson();
  return body;
}

void respond(SoupServerMessage* message, unsigned status, const std::string& type, const std::string& body) {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

void respondJson(SoupServerMessage* message, unsigned status, const ApiJson& body) {
  respond(message, status, kJsonType, base::compact(body));
}

unsigned statusOf(const ApiJson& answer) {
  if (answer.value("ok", false)) return 200;
  const std::string code = answer["error"].value("code", "");
  if (code == "not_found") return 404;
  if (code == "bad_params") return 400;
  return 500;
}

std::vector<std::string> interfaceAddresses(unsigned port) {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (ifaddrs* item = list; item; item = item->ifa_next) {
    if (!item->ifa_addr) continue;
    const int family = item->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    GSocketAddress* address = g_socket_address_new_from_native(
        item->ifa_addr, family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    if (!address) continue;
    GInetAddress* inet = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address));
    if (!g_inet_address_get_is_loopback(inet)) {
      gchar* text = g_inet_address_to_string(inet);
      found.push_back(std::string(text) + ":" + std::to_string(port));
      g_free(text);
    }
    g_object_unref(address);
  }
  freeifaddrs(list);
  return found;
}

}  // namespace

ApiServer::ApiServer(std::shared_ptr<desktop::SecretStore> secrets) : secrets_(std::move(secrets)) {}

ApiServer::~ApiServer() {
  stop();
}

ApiServer& ApiServer::instance() {
  static ApiServer server(std::make_shared<FacadeSecretStore>(core::Sms::instance()));
  return server;
}

bool ApiServer::on(const core::AppState& state) {
  return state.flag("api_local", false);
}

bool ApiServer::lan(const core::AppState& state) {
  return state.flag("api_lan", false);
}

long long ApiServer::port(const core::AppState& state) {
  const std::string text = state.choice("api_port", "");
  try {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used == text.size()) return value;
  } catch (...) {
  }
  return kDefaultPort;
}

base::Task<std::string> ApiServer::storedToken() {
  if (!token_) {
    auto kept = co_await secrets_->read(kTokenAccount);
    token_ = kept.value_or("");
  }
  co_return *token_;
}

base::Task<std::string> ApiServer::token(core::AppState& state) {
  // A token that an earlier build left in the settings moves into the secret store.
  const std::string legacy = state.choice("api_token", "");
  if (!legacy.empty()) {
    state.set("api_token", "");
    if (legacy.size() >= kTokenAtLeast && co_await secrets_->write(kTokenAccount, legacy)) {
      token_ = legacy;
      state.setFlag(kTokenSetKey, true);
    }
  }
  const std::string kept = co_await storedToken();
  if (kept.size() >= kTokenAtLeast) co_return kept;
  co_return co_await newToken(state);
}

base::Task<std::string> ApiServer::newToken(core::AppState& state) {
  const std::string made = base::toHex(crypto::randomBytes(kTokenBytes));
  const bool kept = co_await secrets_->write(kTokenAccount, made);
  // Where no store takes it, the token lasts for this run only rather than landing in the settings.
  token_ = made;
  state.setFlag(kTokenSetKey, kept);
  co_return made;
}

bool ApiServer::sameText(std::string_view given, std::string_view expected) {
  std::size_t difference = given.size() ^ expected.size();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const unsigned char mine = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= static_cast<std::size_t>(mine ^ static_cast<unsigned char>(expected[i]));
  }
  volatile std::size_t seen = difference;
  return seen == 0;
}

std::optional<unsigned> ApiServer::listeningPort() const {
  if (!server_) return std::nullopt;
  GSList* uris = soup_server_get_uris(server_);
  std::optional<unsigned> port;
  if (uris) port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return port;
}

base::Task<void> ApiServer::apply(core::AppState& state) {
  state_ = &state;
  const bool wide = lan(state);
  const long long wanted = port(state);
  const std::string key = std::string(wide ? "true" : "false") + ":" + std::to_string(wanted);
  if (!on(state)) {
    stop();
    co_return;
  }
  if (server_ && bindingKey_ == key) co_return;
  stop();
  // Make sure a token exists before the first request needs one.
  co_await token(state);

  SoupServer* server = soup_server_new("server-header", "Corvel", nullptr);
  soup_server_add_early_handler(server, nullptr, &ApiServer::onHeaders, this, nullptr);
  soup_server_add_handler(server, nullptr, &ApiServer::onRequest, this, nullptr);
  GError* error = nullptr;
  bool bound = false;
  if (wanted < 0 || wanted > 65535) {
    error = g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "the port is out of range");
  } else if (wide) {
    bound = soup_server_listen_all(server, static_cast<guint>(wanted), SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
  } else {
    bound =
        soup_server_listen_local(server, static_cast<guint>(wanted), SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
  }
  if (!bound) {
    const std::string reason = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    g_object_unref(server);
    addresses_.set(std::nullopt);
    problem_.set("Couldn't serve the API on port " + std::to_string(wanted) + ": " + reason);
    co_return;
  }
  server_ = server;
  bindingKey_ = key;
  problem_.set(std::nullopt);
  const unsigned actual = listeningPort().value_or(static_cast<unsigned>(wanted));
  std::vector<std::string> served = {"127.0.0.1:" + std::to_string(actual)};
  if (wide) {
    for (auto& address : interfaceAddresses(actual))
      served.push_back(std::move(address));
  }
  addresses_.set(std::move(served));
}

void ApiServer::stop() {
  bindingKey_.reset();
  addresses_.set(std::nullopt);
  if (server_) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
    server_ = nullptr;
  }
}

void ApiServer::onHeaders(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void*) {
  // Bodies are refused before they are read: too long, or of unknown length.
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CHUNKED) {
    respondJson(message, 411, errorBody("bad_params", "Send the body with a Content-Length."));
    return;
  }
  if (soup_message_headers_get_content_length(headers) > static_cast<goffset>(kBodyLimit)) {
    respondJson(message, 413, errorBody("bad_params", "The body is larger than 1 MiB."));
  }
}

void ApiServer::onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                          void* self) {
  auto* server = static_cast<ApiServer*>(self);
  g_object_ref(message);
  soup_server_message_pause(message);
  base::Task<void> handling = server->handle(message, path ? path : "");
  handling.whenDone([handling, message] {
    if (handling.hasError()) {
      try {
        handling.result();
      } catch (const std::exception& error) {
        respondJson(message, 500, errorBody("failed", error.what()));
      } catch (...) {
        respondJson(message, 500, errorBody("failed", "unknown error"));
      }
    }
    soup_server_message_unpause(message);
    g_object_unref(message);
  });
}

base::Task<void> ApiServer::handle(SoupServerMessage* message, std::string path) {
  if (path.empty() || path == "/") {
    respond(message, 200, "text/plain; charset=utf-8", kHelp);
    co_return;
  }
  const char* given =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Authorization");
  std::string expected = "Bearer ";
  if (state_) expected += co_await token(*state_);
  if (!state_ || !sameText(given ? given : "", expected)) {
    respondJson(message, 401,
                errorBody("unauthorized",
                          "The token (Settings \u203a API) is needed: \"Authorization: Bearer <token>\"."));
    co_return;
  }
  if (path.rfind("/api", 0) != 0) {
    respondJson(message, 404, errorBody("not_found", "Everything is under /api."));
    co_return;
  }
  std::optional<std::string> name;
  if (path != "/api" && path != "/api/") {
    const std::string rest = path.size() > 5 ? path.substr(5) : std::string();
    gchar* decoded = g_uri_unescape_string(rest.c_str(), nullptr);
    name = decoded ? std::string(decoded) : rest;
    g_free(decoded);
  }

  const std::string verb = soup_server_message_get_method(message);
  if (verb == "GET") {
    ApiJson body;
    body["ok"] = true;
    if (!name) {
      body["result"] = Api::instance().describe();
    } else if (const ApiMethod* method = Api::instance().find(*name)) {
      body["result"] = method->toJson();
    } else {
      respondJson(message, 404, errorBody("not_found", "No method called \"" + *name + "\"."));
      co_return;
    }
    respondJson(message, 200, body);
    co_return;
  }
  if (verb != "POST") {
    respondJson(message, 405, errorBody("bad_params", "GET to read the documentation, POST to call."));
    co_return;
  }

  SoupMessageBody* requestBody = soup_server_message_get_request_body(message);
  GBytes* flat = soup_message_body_flatten(requestBody);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(flat, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(flat);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw std::runtime_error("The body is not UTF-8.");
  }
  ApiJson decoded = ApiJson::object();
  if (!base::trimmed(text).empty()) {
    auto parsed = base::parseOrderedJson(text);
    if (!parsed) {
      respondJson(message, 400, errorBody("bad_params", "The body is not JSON."));
      co_return;
    }
    decoded = std::move(*parsed);
  }
  if (!decoded.is_object()) {
    respondJson(message, 400, errorBody("bad_params", "The body should be a JSON object."));
    co_return;
  }
  ApiJson request = decoded;
  if (name) {
    request = ApiJson::object();
    request["method"] = *name;
    request["params"] = decoded;
  }
  ApiJson answer = co_await Api::instance().answer(std::move(request), "http");
  respondJson(message, statusOf(answer), answer);
}

}  // namespace services
