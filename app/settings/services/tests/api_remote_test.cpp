#include "app/settings/services/api_remote.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <set>

#include "app/core/state/app_state.h"
#include "app/desktop/platform/memory_secret_store.h"
#include "app/settings/services/api_seal.h"
#include "base/main_loop.h"

namespace services {
namespace {

using namespace std::chrono_literals;

// A loopback stand-in for the relay's channel side, speaking the link's frames: it admits the app by its
// "auth", says whether the other side is there, and lets the test play the calling program.
class LoopbackChannel {
 public:
  LoopbackChannel() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_websocket_handler(
        server_, "/relay", nullptr, nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, SoupWebsocketConnection* connection,
           gpointer data) {
          auto* self = static_cast<LoopbackChannel*>(data);
          self->path = path;
          self->socket = SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection));
          (void)message;
          g_signal_connect(connection, "message",
                           G_CALLBACK(+[](SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer d) {
                             auto* s = static_cast<LoopbackChannel*>(d);
                             gsize size = 0;
                             const char* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
                             (type == SOUP_WEBSOCKET_DATA_TEXT ? s->texts : s->frames)
                                 .push_back(std::string(raw ? raw : "", size));
                           }),
                           self);
        },
        this, nullptr);
    GError* error = nullptr;
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    GSList* uris = soup_server_get_uris(server_);
    port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~LoopbackChannel() {
    if (socket) g_object_unref(socket);
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  void sendText(const std::string& text) { soup_websocket_connection_send_text(socket, text.c_str()); }
  void sendFrame(const base::Bytes& bytes) {
    soup_websocket_connection_send_binary(socket, bytes.data(), bytes.size());
  }
  void hangUp() { soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr); }

  int port = 0;
  std::string path;
  SoupWebsocketConnection* socket = nullptr;
  std::vector<std::string> texts;
  std::vector<std::string> frames;

 private:
  SoupServer* server_;
};

class ApiRemoteTest : public ::testing::Test {
 protected:
  ApiRemoteTest() {
    remote.hubUrl = [this] { return "ws://127.0.0.1:" + std::to_string(channel.port) + "/hub"; };
    SoupSession* session = soup_session_new();
    session_ = session;
    remote.session = [session] { return session; };
    state.set("api_remote", "on");
  }
  ~ApiRemoteTest() override { g_object_unref(session_); }
  bool waitFor(const std::function<bool()>& done) { return base::runUntil(done, 5s); }

  LoopbackChannel channel;
  core::AppState state;
  std::shared_ptr<desktop::MemorySecretStore> secrets = std::make_shared<desktop::MemorySecretStore>();
  base::FakeClock clock;
  ApiRemote remote{secrets, &clock};
  SoupSession* session_;
};

TEST_F(ApiRemoteTest, JoinsTheChannelAndAnswersSealedRequests) {
  base::runUntilDone(remote.apply(state));
  ASSERT_TRUE(waitFor([&] { return !channel.texts.empty(); }));
  const std::string secret = secrets->entries().at("api_secret");
  EXPECT_TRUE(state.flag("api_secret_set", false));
  EXPECT_EQ(state.choice("api_secret", ""), "");
  const ApiSeal seal(*ApiSeal::secretOf(secret));
  EXPECT_EQ(channel.path, "/relay/" + seal.channel());
  EXPECT_EQ(channel.texts[0], R"({"auth":")" + seal.auth() + R"(","role":"phone"})");
  EXPECT_EQ(remote.status().value(), "connecting");

  channel.sendText(R"({"peer":false})");
  ASSERT_TRUE(waitFor([&] { return remote.status().value() == "waiting"; }));
  channel.sendText(R"({"peer":true})");
  ASSERT_TRUE(waitFor([&] { return remote.status().value() == "connected"; }));

  channel.sendFrame(seal.seal(base::bytesOf(R"({"id":3,"method":"api.ping"})")));
  channel.sendFrame(base::Bytes(40, 1));  // does not open: dropped without an answer
  channel.sendFrame(seal.seal({}));       // 28 bytes that open to nothing
  ASSERT_TRUE(waitFor([&] { return channel.frames.size() >= 2; }));
  base::runUntil([] { return false; }, 50ms);
  ASSERT_EQ(channel.frames.size(), 2u);
  // Answers go back as they become ready; the caller matches them by "id".
  std::set<std::string> answers;
  for (const auto& frame : channel.frames) {
    auto opened = seal.open(base::bytesOf(frame));
    ASSERT_TRUE(opened);
    answers.insert(base::textOf(*opened));
  }
  EXPECT_EQ(answers,
            (std::set<std::string>{
                R"({"id":3,"ok":true,"result":{"pong":true,"version":1}})",
                R"({"ok":false,"error":{"code":"bad_params","message":"The request is not JSON."}})"}));

  // Applying again with the same settings keeps the link.
  base::runUntilDone(remote.apply(state));
  EXPECT_EQ(remote.status().value(), "connected");
  state.set("api_remote", "off");
  base::runUntilDone(remote.apply(state));
  EXPECT_EQ(remote.status().value(), "off");
}

TEST_F(ApiRemoteTest, RefusalsAndLossesAreRetriedWithGrowingWaits) {
  base::runUntilDone(remote.apply(state));
  ASSERT_TRUE(waitFor([&] { return channel.socket && !channel.texts.empty(); }));
  channel.sendText(R"({"ok":false,"err":"unknown channel"})");
  ASSERT_TRUE(
      waitFor([&] { return remote.status().value() == "The relay refused the link: unknown channel"; }));
  channel.hangUp();
  ASSERT_TRUE(waitFor([&] {
    return remote.status().value() == "Not connected (the relay closed the link); trying again in 4 s";
  }));
  g_object_unref(channel.socket);
  channel.socket = nullptr;
  channel.texts.clear();
  clock.advance(4s);
  ASSERT_TRUE(waitFor([&] { return channel.socket != nullptr && !channel.texts.empty(); }));
  channel.sendText(R"({"peer":true})");
  ASSERT_TRUE(waitFor([&] { return remote.status().value() == "connected"; }));
  EXPECT_EQ(ApiRemote::retrySeconds(1), 4);
  EXPECT_EQ(ApiRemote::retrySeconds(4), 32);
  EXPECT_EQ(ApiRemote::retrySeconds(5), 60);
  EXPECT_EQ(ApiRemote::retrySeconds(50), 60);
}

TEST_F(ApiRemoteTest, AnUnreachableRelayIsRetried) {
  remote.hubUrl = [] { return std::string("ws://127.0.0.1:1/hub"); };
  base::runUntilDone(remote.apply(state));
  ASSERT_TRUE(
      waitFor([&] { return remote.status().value().find("trying again in 4 s") != std::string::npos; }));
  clock.advance(4s);
  ASSERT_TRUE(
      waitFor([&] { return remote.status().value().find("trying again in 8 s") != std::string::npos; }));
  EXPECT_EQ(remote.status().value().find("Not connected ("), 0u);
}

TEST(ApiSeal, ConnectionStringsAndFrames) {
  const std::string good = "zelkoapi1:" + std::string(64, 'a');
  EXPECT_TRUE(ApiSeal::secretOf(good));
  EXPECT_TRUE(ApiSeal::secretOf("  " + good + "\n"));
  EXPECT_FALSE(ApiSeal::secretOf("zelkoapi1:" + std::string(64, 'A')));
  EXPECT_FALSE(ApiSeal::secretOf("zelkoapi1:" + std::string(63, 'a')));
  EXPECT_FALSE(ApiSeal::secretOf("zelkoapi2:" + std::string(64, 'a')));
  const ApiSeal seal(*ApiSeal::secretOf(good));
  EXPECT_EQ(seal.channel().size(), 32u);
  EXPECT_EQ(seal.auth().size(), 64u);
  EXPECT_EQ(seal.open(seal.seal({})), base::Bytes{});
  EXPECT_FALSE(seal.open(base::Bytes(27, 0)));
  const ApiSeal other(*ApiSeal::secretOf("zelkoapi1:" + std::string(64, 'b')));
  EXPECT_FALSE(other.open(seal.seal(base::bytesOf("x"))));
  EXPECT_NE(other.channel(), seal.channel());
}

TEST(ApiRemoteSettings, StoredStringsAndTheRelayAddress) {
  core::AppState state;
  auto secrets = std::make_shared<desktop::MemorySecretStore>();
  const std::string spaced = "  zelkoapi1:" + std::string(64, 'c') + " ";
  base::runUntilDone(secrets->write("api_secret", spaced));
  ApiRemote remote(secrets);
  EXPECT_EQ(base::runUntilDone(remote.connection(state)), spaced);  // accepted unchanged

  auto upper = std::make_shared<desktop::MemorySecretStore>();
  base::runUntilDone(upper->write("api_secret", "zelkoapi1:" + std::string(64, 'C')));
  ApiRemote replaced(upper);
  const std::string made = base::runUntilDone(replaced.connection(state));
  EXPECT_EQ(made.size(), 74u);
  EXPECT_EQ(upper->entries().at("api_secret"), made);

  remote.hubUrl = [] { return std::string("wss://relay.example/hub"); };
  EXPECT_EQ(remote.relayBase(), "wss://relay.example/relay");
  remote.hubUrl = [] { return std::string("wss://relay.example/other"); };
  EXPECT_EQ(remote.relayBase(), "ws://127.0.0.1:7780/relay");
}

}  // namespace
}  // namespace services
