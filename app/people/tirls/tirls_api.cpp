#include "app/people/tirls/tirls_api.h"

#include <libsoup/soup.h>

#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/relays/official_relays.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/service/net.h"
#include "app/net/tunnel/outgoing.h"
#include "app/people/tirls/tirls_card.h"
#include "base/gio_task.h"

namespace me {
namespace {

constexpr const char* kLabel = "zelko-tirls v1";
constexpr base::Millis kExchange{20'000};
constexpr const char* kUnreachable = "Couldn't reach the relay. Check your connection and try again.";

TirlsSendError unreachable() {
  return TirlsSendError("unreachable", kUnreachable);
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

struct Answer {
  unsigned status = 0;
  std::string body;
};

// One POST on a session of its own that leaves the way the app's connections leave.
base::Task<Answer> post(std::string address, std::string body, std::string key, std::string time,
                        std::string signature, base::Clock& clock) {
  SoupMessage* message = soup_message_new("POST", address.c_str());
  if (!message) throw unreachable();
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  soup_message_headers_replace(headers, "x-zelko-key", key.c_str());
  soup_message_headers_replace(headers, "x-zelko-time", time.c_str());
  soup_message_headers_replace(headers, "x-zelko-sig", signature.c_str());
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  soup_message_set_request_body_from_bytes(message, "application/json; charset=utf-8", bytes);
  g_bytes_unref(bytes);
  SoupSession* session = net::Outgoing::instance().probeSession(15, 20);
  Answer answer;
  bool failed = false;
  try {
    auto sending = base::gioCall<std::string>(
        [&](GAsyncReadyCallback done, gpointer data) {
          soup_session_send_and_read_async(session, message, G_PRIORITY_DEFAULT, nullptr, done, data);
        },
        [](GObject* source, GAsyncResult* result) {
          GError* error = nullptr;
          GBytes* read = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
          base::throwIfError(error);
          gsize size = 0;
          const auto* data = static_cast<const char*>(g_bytes_get_data(read, &size));
          std::string text(data ? data : "", size);
          g_bytes_unref(read);
          return text;
        });
    auto limited = base::timeout(sending, kExchange, clock);
    answer.body = co_await limited;
    answer.status = soup_message_get_status(message);
  } catch (...) {
    failed = true;
  }
  soup_session_abort(session);
  g_object_unref(session);
  g_object_unref(message);
  if (failed || answer.body.size() > TirlsApi::kMostAnswer) throw unreachable();
  co_return answer;
}

}  // namespace

std::optional<TirlsReceipt> TirlsReceipt::of(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  for (const char* key : {"id", "from", "to"})
    if (!value.contains(key) || !value[key].is_string()) return std::nullopt;
  for (const char* key : {"at", "tirls"})
    if (!value.contains(key) || !value[key].is_number_integer()) return std::nullopt;
  return TirlsReceipt{value["id"].get<std::string>(), value["from"].get<std::string>(),
                      value["to"].get<std::string>(), value["tirls"].get<std::int64_t>()};
}

bool TirlsReceipt::agrees(const TirlsCard& card, const std::string& fromId, const std::string& toId) const {
  return id == card.id && n == card.n && from == fromId && to == toId && !fromId.empty() && !toId.empty();
}

std::string tirlsUrlFor(const std::string& base, const std::string& op) {
  const std::string text = trimmed(base);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  if (scheme == "ws") scheme = "http";
  if (scheme == "wss") scheme = "https";
  std::vector<std::string> segments;
  const std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    if (slash > from) segments.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  if (!segments.empty() && segments.back() == "hub") segments.pop_back();
  segments.push_back("tirls");
  segments.push_back(op);
  std::string joined;
  for (const auto& s : segments)
    joined += "/" + s;
  GUri* made = g_uri_build(G_URI_FLAGS_NONE, scheme.c_str(), g_uri_get_userinfo(uri), g_uri_get_host(uri),
                           g_uri_get_port(uri), joined.c_str(), nullptr, nullptr);
  gchar* out = g_uri_to_string(made);
  std::string result = out ? out : "";
  g_free(out);
  g_uri_unref(made);
  g_uri_unref(uri);
  return result;
}

TirlsApi::TirlsApi(std::string base, std::shared_ptr<net::NetSigner> signer, base::Clock& clock)
    : base_(std::move(base)), signer_(std::move(signer)), clock_(clock) {}

std::shared_ptr<TirlsApi> TirlsApi::live() {
  net::Net& network = net::Net::instance();
  net::HubCarrier* hub = network.hub();
  std::string address = hub ? hub->url() : std::string();
  if (address.empty()) address = network.hubUrl();
  return std::make_shared<TirlsApi>(net::sharedHubFor(address), hub ? hub->signer() : nullptr);
}

std::int64_t TirlsApi::_nextTime() {
  std::int64_t now = clock_.epochMs();
  if (now <= last_) now = last_ + 1;
  last_ = now;
  return now;
}

base::Task<base::Json> TirlsApi::_ask(std::string op, base::OrderedJson body) {
  if (!signer_) throw TirlsSendError("no_identity", "Sign in first, then send tessarin.");
  const std::string address = tirlsUrlFor(base_, op);
  const std::string text = body.dump();
  const std::int64_t time = _nextTime();
  std::string path;
  if (GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    path = g_uri_get_path(uri);
    g_uri_unref(uri);
  }
  const std::string signedText = std::string(kLabel) + "\nPOST\n" + path + "\n" + std::to_string(time) +
                                 "\n" + net::NetCrypto::hex(net::NetCrypto::sha256(base::bytesOf(text)));
  const std::shared_ptr<net::NetSigner> signer = signer_;
  base::Bytes signature;
  try {
    base::Task<base::Bytes> signing = signer->sign(base::bytesOf(signedText));
    signature = co_await signing;
  } catch (const std::exception&) {
    throw TirlsSendError("no_identity", "Sign in first, then send tessarin.");
  }
  base::Task<Answer> posting = post(address, text, base::toBase64(signer->publicKey()), std::to_string(time),
                                    base::toBase64(signature), clock_);
  const Answer answer = co_await posting;
  std::optional<base::Json> json;
  if (g_utf8_validate(answer.body.c_str(), static_cast<gssize>(answer.body.size()), nullptr))
    json = base::parseJson(answer.body);
  if (!json || !json->is_object() || !json->contains("ok") || !(*json)["ok"].is_boolean()) {
    if (answer.status < 500)
      throw TirlsSendError("not_here", "Sending tessarin isn't available yet. Try again later.");
    throw unreachable();
  }
  if ((*json)["ok"].get<bool>() && answer.status == 200) co_return *json;
  const std::string code = base::readString(*json, "error");
  const std::string message = trimmed(base::readString(*json, "message"));
  throw TirlsSendError(code.empty() ? "refused" : code,
                       message.empty() ? "The relay didn't send them." : message);
}

base::Task<TirlsSent> TirlsApi::send(std::string id, std::int64_t n, std::string to) {
  base::OrderedJson body;
  body["to"] = to;
  body["tirls"] = n;
  body["id"] = id;
  base::Task<base::Json> asking = _ask("send", body);
  const base::Json answer = co_await asking;
  const auto receipt = answer.contains("receipt") ? TirlsReceipt::of(answer["receipt"]) : std::nullopt;
  if (!receipt || !answer.contains("n") || !answer["n"].is_number_integer() || receipt->id != id ||
      receipt->n != n || receipt->to != to || receipt->from != me())
    throw unreachable();
  co_return TirlsSent{answer["n"].get<std::int64_t>(), *receipt};
}

base::Task<std::optional<TirlsReceipt>> TirlsApi::receipt(std::string id) {
  base::OrderedJson body;
  body["id"] = id;
  base::Task<base::Json> asking = _ask("receipt", body);
  const base::Json answer = co_await asking;
  co_return answer.contains("receipt") ? TirlsReceipt::of(answer["receipt"]) : std::nullopt;
}

}  // namespace me
