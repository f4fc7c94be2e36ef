#include "app/settings/services/analytics.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include "app/core/state/app_state.h"
#include "app/core/words/words.h"
#include "base/main_loop.h"

namespace services {
namespace {

using namespace std::chrono_literals;

// A loopback relay: "/usage" answers with the given status, passing usage on or not.
class UsageRelay {
 public:
  UsageRelay() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(
        server_, nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
          auto* self = static_cast<UsageRelay*>(data);
          self->paths.push_back(path);
          SoupMessageBody* body = soup_server_message_get_request_body(message);
          GBytes* flat = soup_message_body_flatten(body);
          gsize size = 0;
          const char* raw = static_cast<const char*>(g_bytes_get_data(flat, &size));
          self->bodies.push_back(std::string(raw ? raw : "", size));
          g_bytes_unref(flat);
          soup_server_message_set_status(message, self->status, nullptr);
          if (self->passes) {
            soup_message_headers_replace(soup_server_message_get_response_headers(message), "x-relay-pass",
                                         "usage");
          }
          soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, "{}", 2);
        },
        this, nullptr);
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~UsageRelay() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  int port = 0;
  unsigned status = 404;
  bool passes = false;
  std::vector<std::string> paths;
  std::vector<std::string> bodies;

 private:
  SoupServer* server_;
};

class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() : session_(soup_session_new()) {
    analytics.relayHub = [this] { return "ws://127.0.0.1:" + std::to_string(relay.port) + "/hub"; };
    SoupSession* s = session_;
    analytics.session = [s] { return s; };
    environment.ownWords = {"Add a friend", "Settings"};
    environment.language = [] { return std::string("en"); };
  }
  ~AnalyticsTest() override { g_object_unref(session_); }
  void start() { analytics.start(state, environment); }
  // Lets a flush that is under way reach the loopback relay and come back.
  void settleFlush() {
    base::runUntil([] { return false; }, 100ms);
  }

  UsageRelay relay;
  core::AppState state;
  Analytics::Environment environment;
  base::FakeClock clock;
  Analytics analytics{&clock};
  SoupSession* session_;
};

TEST_F(AnalyticsTest, AFirstRunSendsInstalledThenOpened) {
  start();
  ASSERT_EQ(analytics.queue().size(), 2u);
  EXPECT_EQ(analytics.queue()[0]["event"], "app_installed");
  EXPECT_EQ(analytics.queue()[1]["event"], "app_opened");
  const auto& properties = analytics.queue()[1]["properties"];
  EXPECT_EQ(properties.begin().key(), "distinct_id");
  EXPECT_EQ(properties["distinct_id"].get<std::string>().size(), 32u);
  EXPECT_EQ(properties["$lib"], "corvel");
  EXPECT_EQ(properties["$geoip_disable"], true);
  EXPECT_EQ(state.choice("analytics_version", ""), "0.13.46");
  EXPECT_FALSE(state.choice("analytics_queue", "").empty());

  // A later run of a newer version.
  core::AppState later;
  later.keep("analytics_version", "0.13.40");
  later.keep("analytics_install_id", std::string(32, 'a'));
  Analytics again(&clock);
  again.start(later, environment);
  ASSERT_GE(again.queue().size(), 2u);
  EXPECT_EQ(again.queue()[0]["event"], "app_updated");
  EXPECT_EQ(again.queue()[0]["properties"]["previous_version"], "0.13.40");
}

TEST_F(AnalyticsTest, AStopKeepsTheQueueAndLetsGoOfTheSettings) {
  start();
  ASSERT_EQ(analytics.queue().size(), 2u);
  analytics.stop();
  EXPECT_FALSE(analytics.enabled());
  EXPECT_TRUE(analytics.queue().empty());
  EXPECT_EQ(analytics.flushDueIn(), std::nullopt);
  EXPECT_EQ(clock.pendingTimers(), 0u);
  const std::string kept = state.choice("analytics_queue", "");
  EXPECT_NE(kept.find("app_opened"), std::string::npos);
  analytics.capture("after_stop");
  EXPECT_TRUE(analytics.queue().empty());
  analytics.stop();  // a second stop does nothing

  // Started again, over other settings: what it reads and writes is theirs only.
  core::AppState other;
  analytics.start(other, environment);
  EXPECT_TRUE(analytics.enabled());
  EXPECT_FALSE(other.choice("analytics_queue", "").empty());
  EXPECT_EQ(state.choice("analytics_queue", ""), kept);
  analytics.stop();
}

TEST_F(AnalyticsTest, ARelayWithoutUsageIsBackedOff) {
  start();
  clock.advance(2s);  // the flush after the first events
  settleFlush();
  ASSERT_EQ(relay.paths.size(), 1u);
  EXPECT_EQ(relay.paths[0], "/usage");
  EXPECT_EQ(analytics.failures(), 1);
  EXPECT_EQ(analytics.queue().size(), 2u);
  EXPECT_EQ(analytics.flushDueIn(), base::Millis(15'000));
  clock.advance(15s);
  settleFlush();
  EXPECT_EQ(analytics.failures(), 2);
  EXPECT_EQ(analytics.flushDueIn(), base::Millis(30'000));
  clock.advance(30s);
  settleFlush();
  EXPECT_EQ(analytics.flushDueIn(), base::Millis(60'000));

  // The relay learns "/usage": the batch goes and the count starts again.
  relay.status = 200;
  relay.passes = true;
  clock.advance(60s);
  settleFlush();
  EXPECT_EQ(analytics.failures(), 0);
  EXPECT_TRUE(analytics.queue().empty());
  EXPECT_EQ(state.choice("analytics_queue", ""), "");
  const auto body = base::parseOrderedJson(relay.bodies.back());
  ASSERT_TRUE(body);
  EXPECT_EQ(body->begin().key(), "api_key");
  EXPECT_EQ((*body)["batch"].size(), 2u);
}

TEST_F(AnalyticsTest, StatusesAndTheHeader) {
  relay.passes = true;
  relay.status = 413;  // refused: the batch is dropped
  start();
  clock.advance(2s);
  settleFlush();
  EXPECT_TRUE(analytics.queue().empty());
  EXPECT_EQ(analytics.failures(), 0);
  relay.status = 429;  // kept
  analytics.capture("signed_in");
  clock.advance(2s);
  settleFlush();
  EXPECT_EQ(analytics.queue().size(), 1u);
  EXPECT_EQ(analytics.failures(), 1);
}

TEST_F(AnalyticsTest, FlushTimesAndTheQueueBounds) {
  relay.status = 200;
  relay.passes = true;
  start();
  clock.advance(2s);
  settleFlush();
  ASSERT_TRUE(analytics.queue().empty());
  analytics.capture("tap");
  EXPECT_EQ(analytics.flushDueIn(), base::Millis(10'000));
  analytics.capture("signed_in");
  EXPECT_EQ(analytics.flushDueIn(), base::Millis(2'000));
  relay.status = 500;
  clock.advance(2s);
  settleFlush();
  for (int i = 0; i < 600; ++i)
    analytics.capture("tap");
  EXPECT_EQ(analytics.queue().size(), Analytics::kQueueMost);
  analytics.capture("last");
  EXPECT_EQ(analytics.queue().back()["event"], "last");
  clock.advance(12s);  // the batched write
  const auto later = base::parseOrderedJson(state.choice("analytics_queue", ""));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->size(), Analytics::kKeptMost);
}

TEST_F(AnalyticsTest, SharingOffQueuesNothingAndEmptiesTheQueue) {
  start();
  std::vector<std::string> heard;
  analytics.eventHook = [&heard](const std::string& event) { heard.push_back(event); };
  for (int i = 0; i < 28; ++i)
    analytics.capture("tap");
  EXPECT_EQ(analytics.queue().size(), 30u);
  state.setFlag("analytics_share", false);
  EXPECT_TRUE(analytics.queue().empty());
  EXPECT_EQ(state.choice("analytics_queue", ""), "");
  analytics.capture("tap");
  EXPECT_TRUE(analytics.queue().empty());
  EXPECT_EQ(heard.size(), 29u);
}

TEST_F(AnalyticsTest, SessionsIdsAndWords) {
  start();
  analytics.capture("a");
  clock.advance(29min);
  analytics.capture("b");
  clock.advance(31min);
  analytics.capture("c");
  const auto& q = analytics.queue();
  const auto session = [&q](std::size_t i) { return q[q.size() - 3 + i]["properties"]["$session_id"]; };
  EXPECT_EQ(session(0), session(1));
  EXPECT_NE(session(1), session(2));

  const std::string id = Analytics::uuid7(1);
  EXPECT_EQ(id.substr(0, 13), "00000000-0001");
  EXPECT_EQ(id[14], '7');
  EXPECT_EQ(Analytics::slug(" Add a Friend! "), "add-a-friend");
  EXPECT_EQ(analytics.named("drawer", "Add a friend"), "drawer/add-a-friend");
  EXPECT_EQ(analytics.named("drawer", "Ana's chat"), "drawer");
  EXPECT_EQ(analytics.named("drawer", "Ana's chat", false), "");
  EXPECT_EQ(Analytics::retryIn(1), 15);
  EXPECT_EQ(Analytics::retryIn(6), 480);
  EXPECT_EQ(Analytics::retryIn(7), 600);
  EXPECT_EQ(Analytics::retryIn(1000), 600);
  EXPECT_EQ(Analytics::usageAddressOf("wss://relay.example:8443/base/hub"),
            "https://relay.example:8443/base/usage");
  EXPECT_EQ(Analytics::usageAddressOf(""), "");
}

TEST_F(AnalyticsTest, ErrorsAreReportedOncePerPlaceAndAtMostTwenty) {
  start();
  const auto count = [this](const std::string& event) {
    return std::count_if(analytics.queue().begin(), analytics.queue().end(),
                         [&event](const auto& e) { return e["event"] == event; });
  };
  analytics.failed("RangeError", "lib/a.cpp:3");
  analytics.failed("RangeError", "lib/a.cpp:3");
  EXPECT_EQ(count("app_error"), 1);
  for (int i = 0; i < 30; ++i)
    analytics.failed("E", "lib/b.cpp:" + std::to_string(i));
  EXPECT_EQ(count("app_error"), 20);
}

TEST_F(AnalyticsTest, ScreensSheetsAndPresses) {
  start();
  analytics.floorShows(UsageLayer::list, "friends");
  EXPECT_EQ(analytics.currentScreen(), "friends");
  analytics.layerShows(UsageLayer::app, "settings/plugins");
  const auto& screen = analytics.queue().back();
  EXPECT_EQ(screen["event"], "$screen");
  EXPECT_EQ(screen["properties"]["previous_screen"], "friends");
  EXPECT_EQ(screen["properties"]["screen_group"], "settings");

  // The list changes behind another screen.
  analytics.floorShows(UsageLayer::list, "contacts");
  EXPECT_EQ(analytics.queue().back()["event"], "list_shown");
  EXPECT_EQ(analytics.queue().back()["properties"]["list"], "contacts");

  analytics.sheetShows(UsageLayer::pane, "sheet");
  EXPECT_EQ(analytics.queue().back()["event"], "sheet_opened");
  const std::size_t before = analytics.queue().size();
  analytics.sheetShows(UsageLayer::pane, std::nullopt);
  EXPECT_EQ(analytics.queue().size(), before);
  EXPECT_FALSE(analytics.currentSheet());

  analytics.pressed("FriendRow", std::string("Ana"), false);
  EXPECT_EQ(analytics.queue().back()["event"], "tap");
  EXPECT_FALSE(analytics.queue().back()["properties"].contains("label"));
  EXPECT_EQ(analytics.queue().back()["properties"]["control"], "FriendRow");
  analytics.pressed("SettingsList", std::string("Settings"), true);
  EXPECT_EQ(analytics.queue().back()["event"], "long_press");
  EXPECT_EQ(analytics.queue().back()["properties"]["control"], "SettingsList: Settings");
}

TEST_F(AnalyticsTest, SigningOutStartsANewIdentity) {
  state.set("me_username", "ana");
  start();
  const std::string id = state.choice("analytics_install_id", "");
  state.set("me_username", "");
  bool signedOut = false;
  for (const auto& e : analytics.queue())
    if (e["event"] == "signed_out") signedOut = e["distinct_id"] == "ana";
  EXPECT_TRUE(signedOut);
  EXPECT_EQ(state.choice("analytics_install_id", ""), "");
  EXPECT_NE(analytics.distinctId(), id);
}

}  // namespace
}  // namespace services

namespace services {
namespace {

TEST(AnalyticsWords, OwnWordsComeFromTheEnglishCatalogue) {
  core::Words::setAssetFolder(ZELKO_SOURCE_DIR "/app/core/words");
  core::AppState state;
  base::FakeClock clock;
  Analytics analytics(&clock);
  analytics.start(state, {});
  EXPECT_EQ(analytics.ownWord(std::string("Dismiss")), "Dismiss");
  EXPECT_FALSE(analytics.ownWord(std::string("Ana's secret plans")));
  EXPECT_FALSE(analytics.ownWord(std::nullopt));
}

}  // namespace
}  // namespace services
