// The app's WebSocket relay link against a WebSocket server no one here wrote (Node's `ws`).

#include "app/net/relay_carrier/web_socket_link.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/relay_carrier/hub_dial.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/tunnel/outgoing.h"
#include "base/gio_task.h"
#include "base/json.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;

class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE));
    g_subprocess_launcher_setenv(launcher, "NODE_PATH", ZELKO_NODE_MODULES, TRUE);
    std::vector<const char*> argv{"node", ZELKO_WS_PEER_SCRIPT};
    for (const auto& a : args)
      argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    if (!process_) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
    char* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
    if (line) {
      auto j = base::parseJson(line);
      if (j) port_ = base::readInt(*j, "port").value_or(0);
      g_free(line);
    }
    g_object_unref(out);
  }
  ~Peer() {
    if (!process_) return;
    g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
  }
  int port() const { return static_cast<int>(port_); }

 private:
  GSubprocess* process_ = nullptr;
  std::int64_t port_ = 0;
};

class WebSocketLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(ZELKO_NODE_MODULES) / "ws"))
      GTEST_SKIP() << "the ws package is not installed (scripts/setup)";
  }
};

TEST_F(WebSocketLinkTest, CarriesTextAndBytesAndReportsTheRelaysCloseCode) {
  Peer peer({"plain"});
  auto link = base::runUntilDone(dialHub("ws://127.0.0.1:" + std::to_string(peer.port()) + "/hub"));
  ASSERT_TRUE(link->isWebSocket());
  base::Subscription sub;
  bool ended = false;
  std::vector<HubMessage> got;
  sub = link->said().listen([&](const HubMessage& m) { got.push_back(m); }, [&] { ended = true; });
  link->say(std::string(R"({"ping":1})"));
  link->say(base::Bytes{1, 0, 255});
  ASSERT_TRUE(base::runUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(std::get<std::string>(got[0]), R"({"ping":1})");
  EXPECT_EQ(std::get<base::Bytes>(got[1]), (base::Bytes{1, 0, 255}));

  link->say(std::string("close4409"));
  ASSERT_TRUE(base::runUntil([&] { return ended; }));
  EXPECT_EQ(link->closeCode(), 4409);
}

TEST_F(WebSocketLinkTest, AMessageLargerThanARelayFrameEndsTheLink) {
  Peer peer({"plain"});
  auto link = base::runUntilDone(dialHub("ws://127.0.0.1:" + std::to_string(peer.port()) + "/hub"));
  bool ended = false;
  std::size_t messages = 0;
  base::Subscription sub = link->said().listen([&](const HubMessage&) { ++messages; }, [&] { ended = true; });
  link->say(std::string("big"));
  ASSERT_TRUE(base::runUntil([&] { return ended; }));
  EXPECT_EQ(messages, 0u);
}

TEST_F(WebSocketLinkTest, MissedPongsEndTheLink) {
  Peer peer({"plain"});
  base::FakeClock clock;
  auto link = base::runUntilDone(dialHub("ws://127.0.0.1:" + std::to_string(peer.port()) + "/hub", clock));
  bool ended = false;
  base::Subscription sub = link->said().listen([](const HubMessage&) {}, [&] { ended = true; });
  clock.advance(WebSocketLink::kPingEvery);
  base::drain();
  EXPECT_FALSE(ended);
  // No pong can have come back in no real time at all: the second check ends the link.
  clock.advance(WebSocketLink::kPingEvery);
  ASSERT_TRUE(base::runUntil([&] { return ended; }));
}

TEST_F(WebSocketLinkTest, AnOpeningThatHangsTimesOutAfterTenSeconds) {
  Peer silent({"silent"});
  base::FakeClock clock;
  auto dial = dialHub("ws://127.0.0.1:" + std::to_string(silent.port()) + "/hub", clock);
  base::drain();
  clock.advance(kHubDialLimit - base::Millis(1));
  EXPECT_FALSE(dial.isDone());
  clock.advance(base::Millis(1));
  ASSERT_TRUE(base::runUntil([&] { return dial.isDone(); }));
  EXPECT_THROW(dial.result(), base::TimeoutError);
}

TEST_F(WebSocketLinkTest, DialFailuresAreWorded) {
  auto refused = dialHub("zelko-relay://" + std::string(32, 'a'));
  base::runUntil([&] { return refused.isDone(); });
  ASSERT_TRUE(refused.hasError());
  EXPECT_EQ(dialProblem(refused.state()->error),
            "A relay hosted from someone's app can't be reached from here.");

  // Nothing listens on port 9 of the loopback address.
  auto nobody = dialHub("ws://127.0.0.1:9/hub");
  base::runUntil([&] { return nobody.isDone(); });
  ASSERT_TRUE(nobody.hasError());
  EXPECT_FALSE(dialProblem(nobody.state()->error).empty());
}

// TLS: a certificate from an unknown authority, or for another name, is refused; trusting the test's own
// authority lets the same server through.
class TlsTest : public WebSocketLinkTest {
 protected:
  void SetUp() override {
    WebSocketLinkTest::SetUp();
    if (IsSkipped()) return;
    char tmpl[] = "/tmp/zk-tls-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const std::string d = dir_.string();
    const std::string script =
        "cd " + d +
        " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=test-ca"
        " -keyout ca.key -out ca.pem 2>/dev/null"
        " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=localhost"
        " -keyout server.key -out server.csr 2>/dev/null"
        " && printf 'subjectAltName=DNS:localhost\\n' > ext"
        " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext"
        " -out server.pem 2>/dev/null";
    ASSERT_EQ(std::system(script.c_str()), 0);
  }
  void TearDown() override {
    Outgoing::instance().setTlsDatabase(nullptr);
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(TlsTest, ChecksTheAuthorityAndTheName) {
  Peer peer({"tls", (dir_ / "server.key").string(), (dir_ / "server.pem").string()});
  const std::string port = std::to_string(peer.port());

  auto untrusted = dialHub("wss://localhost:" + port + "/hub");
  base::runUntil([&] { return untrusted.isDone(); });
  EXPECT_TRUE(untrusted.hasError());

  GError* error = nullptr;
  GTlsDatabase* database = g_tls_file_database_new((dir_ / "ca.pem").c_str(), &error);
  ASSERT_NE(database, nullptr) << (error ? error->message : "");
  Outgoing::instance().setTlsDatabase(database);
  g_object_unref(database);

  auto trusted = dialHub("wss://localhost:" + port + "/hub");
  auto link = base::runUntilDone(trusted);
  std::string echoed;
  base::Subscription sub =
      link->said().listen([&](const HubMessage& m) { echoed = std::get<std::string>(m); });
  link->say(std::string("over tls"));
  ASSERT_TRUE(base::runUntil([&] { return !echoed.empty(); }));
  EXPECT_EQ(echoed, "over tls");

  // The certificate names localhost, not the address.
  auto wrongName = dialHub("wss://127.0.0.1:" + port + "/hub");
  base::runUntil([&] { return wrongName.isDone(); });
  EXPECT_TRUE(wrongName.hasError());
}

// A relay speaks first; its first message often shares a packet with the handshake's answer and must
// never be lost.
TEST_F(WebSocketLinkTest, TheRelaysFirstWordIsNeverLost) {
  Peer peer({"greet"});
  for (int i = 0; i < 20; ++i) {
    auto link = base::runUntilDone(dialHub("ws://127.0.0.1:" + std::to_string(peer.port()) + "/hub"));
    std::vector<HubMessage> got;
    base::Subscription sub = link->said().listen([&](const HubMessage& m) { got.push_back(m); });
    ASSERT_TRUE(base::runUntil([&] { return !got.empty(); })) << i;
    EXPECT_EQ(std::get<std::string>(got[0]), R"({"hello":"first"})");
  }
}

// Broken relays leave the app running and the carrier waiting to dial again.
TEST_F(WebSocketLinkTest, BrokenRelaysPutTheCarrierIntoItsBackOff) {
  // A dial still under way when its carrier goes finishes later, on this clock: it must outlive the test.
  static base::FakeClock clock;
  for (const char* mode : {"garbage", "hangup", "flood"}) {
    Peer peer({mode});
    auto signer = std::make_shared<KeysSigner>(NetKeys::generate());
    HubCarrier carrier(signer, "ws://127.0.0.1:" + std::to_string(peer.port()) + "/hub", {}, clock);
    std::vector<CarrierState> states;
    base::Subscription sub =
        carrier.stateChanges().listen([&](const CarrierState& s) { states.push_back(s); });
    carrier.start();
    ASSERT_TRUE(base::runUntil([&] { return carrier.state() == CarrierState::down; })) << mode;
    EXPECT_EQ(carrier.problem(), "The connection to the relay server was lost") << mode;
    // The back-off's first wait, then a new dial.
    clock.advance(base::Millis(3000));
    ASSERT_TRUE(base::runUntil([&] { return states.size() >= 3; })) << mode;
    EXPECT_EQ(states[0], CarrierState::connecting);
    EXPECT_EQ(states[1], CarrierState::down);
    EXPECT_EQ(states[2], CarrierState::connecting);
    carrier.stop();
    base::drain();
  }
}

}  // namespace
}  // namespace net
