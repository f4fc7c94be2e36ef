// Credit requests against a real zelko_relay --keep-accounts, and against a small loopback server for the
// answers a relay should never give.

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <fstream>

#include "app/people/me/me.h"
#include "app/people/me/tests/relay_device.h"
#include "app/people/tirls/tirls_receipts.h"

namespace me {
namespace {

using testing::RelayDevice;
using testing::wait;

template <typename T>
std::string codeOf(const base::Task<T>& task) {
  return testing::failureOf<TirlsSendError>(
      task, [](const TirlsSendError& e) { return e.code() + ": " + e.message(); });
}

// A loopback server that gives every POST the same answer.
class FakeService {
 public:
  FakeService() : server_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(
        server_, nullptr,
        [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
          auto* self = static_cast<FakeService*>(data);
          ++self->asked;
          soup_server_message_set_status(msg, self->status, nullptr);
          soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, self->body.data(),
                                           self->body.size());
        },
        this, nullptr);
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~FakeService() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  std::string base() const { return "ws://127.0.0.1:" + std::to_string(port) + "/hub"; }

  int port = 0;
  unsigned status = 200;
  std::string body;
  int asked = 0;

 private:
  SoupServer* server_;
};

TEST(TirlsApi, TellsWhatKindOfAnswerCameBack) {
  FakeService service;
  auto signer = std::make_shared<net::KeysSigner>(net::NetKeys::generate());
  TirlsApi api(service.base(), signer, base::Clock::system());
  const std::string id(32, 'a'), to(32, 'b');
  struct Case {
    unsigned status;
    std::string body;
    std::string failure;
  };
  const Case cases[] = {
      {404, "<html>nope</html>", "not_here: Sending tessarin isn't available yet. Try again later."},
      {502, "<html>bad gateway</html>",
       "unreachable: Couldn't reach the relay. Check your connection and try again."},
      {200, R"({"ok":false})", "refused: The relay didn't send them."},
      {200, R"({"ok":false,"error":"poor","message":"  Not enough.  "})", "poor: Not enough."},
      {200,
       R"({"ok":true,"n":5,"receipt":{"id":")" + id + R"(","from":"x","to":")" + to +
           R"(","tirls":3,"at":1}})",
       "unreachable: Couldn't reach the relay. Check your connection and try again."},
      {200, std::string(16'385, ' '),
       "unreachable: Couldn't reach the relay. Check your connection and try again."},
  };
  for (const auto& c : cases) {
    service.status = c.status;
    service.body = c.body;
    EXPECT_EQ(codeOf(api.send(id, 3, to)), c.failure) << c.body.substr(0, 40);
  }
  TirlsApi unsigned_(service.base(), nullptr);
  EXPECT_EQ(codeOf(unsigned_.receipt(id)), "no_identity: Sign in first, then send tessarin.");
  const std::int64_t first = api._nextTime();
  EXPECT_EQ(api._nextTime(), first + 1);
}

TEST(TirlsReceipts, KeepsFourHundredAndChecksOnlyUnknownCards) {
  FakeService service;
  base::FakeClock clock;
  net::MemoryMeStore settings;
  TirlsReceipts receipts(clock);
  receipts.attach(settings);
  auto signer = std::make_shared<net::KeysSigner>(net::NetKeys::generate());
  receipts.api = [&] { return std::make_shared<TirlsApi>(service.base(), signer); };
  const std::string from(32, '1'), to(32, '2');
  auto idOf = [](int i) {
    std::string id = std::to_string(i);
    return std::string(32 - id.size(), '0') + id;
  };
  for (int i = 0; i < 401; ++i)
    receipts.keep(TirlsReceipt{idOf(i), from, to, 5});
  EXPECT_EQ(receipts._all().size(), 400u);
  EXPECT_EQ(receipts._all().front().first, idOf(1));
  EXPECT_EQ(receipts.stateOf(TirlsCard{5, "", idOf(7)}, from, to), TirlsCardState::confirmed);
  EXPECT_EQ(receipts.stateOf(TirlsCard{6, "", idOf(7)}, from, to), TirlsCardState::refused);
  EXPECT_EQ(receipts.stateOf(TirlsCard{5, "", idOf(7)}, "", to), TirlsCardState::refused);
  TirlsReceipts reread(clock);
  reread.attach(settings);
  EXPECT_EQ(reread._all().size(), 400u);

  // A card nobody can vouch for: the relay is down, so it stays unknown and is not asked again soon.
  const TirlsCard card{5, "", std::string(32, 'f')};
  service.status = 502;
  service.body = "down";
  EXPECT_FALSE(wait(receipts.check(card, from, to)));
  EXPECT_EQ(service.asked, 1);
  EXPECT_FALSE(wait(receipts.check(card, from, to)));
  EXPECT_EQ(service.asked, 1);
  EXPECT_FALSE(wait(receipts.check(card, "", to)));
  EXPECT_EQ(receipts.stateOf(card, from, to), TirlsCardState::unknown);
  clock.advance(base::Millis(60'000));
  service.status = 200;
  service.body = R"({"ok":true})";
  EXPECT_FALSE(wait(receipts.check(card, from, to)));
  EXPECT_EQ(service.asked, 2);
  EXPECT_EQ(receipts.stateOf(card, from, to), TirlsCardState::refused);
}

TEST(TirlsWithRelay, SendWriteAndCheckTheCard) {
  testing::ScratchFolder dir("zk-tirls-e2e");
  {
    const net::NetKeys senderKeys = net::NetKeys::generate();
    std::ofstream(dir.path() / "admins") << base::toBase64(senderKeys.publicKey()) << "\n";
    const std::string admins = (dir.path() / "admins").string();
    net::relay_e2e::Relay relay(dir.path() / "relay", net::relay_e2e::freePort(),
                                {"--keep-accounts", "--admins", admins});
    RelayDevice sender(relay.url(), senderKeys);
    RelayDevice friendly(relay.url());
    ASSERT_TRUE(sender.greet() && friendly.greet());
    const auto given = wait(sender.me.admin(base::Json{
        {"dir", "admin-give"}, {"to", sender.carrier.signerId()}, {"tirls", 50}, {"why", "test"}}));
    ASSERT_TRUE(base::readTrue(given, "ok")) << given.dump();

    auto api = std::make_shared<TirlsApi>(relay.url(), sender.signer);
    const std::string id = TirlsCard::newId();
    std::string written;
    const auto sent = wait(sendTirlsCard(api, id, "  for\nlunch ", 20, friendly.carrier.signerId(),
                                         [&](std::string text) -> base::Task<bool> {
                                           written = text;
                                           co_return true;
                                         }));
    EXPECT_TRUE(sent.written);
    EXPECT_EQ(sent.n, 30);
    EXPECT_EQ(sent.receipt.from, sender.carrier.signerId());
    const auto card = TirlsCard::of(written);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->note, "for lunch");

    // Sending again under the same receipt id moves nothing more.
    EXPECT_EQ(wait(api->send(id, 20, friendly.carrier.signerId())).n, 30);
    const std::string refused = codeOf(api->send(TirlsCard::newId(), 100, friendly.carrier.signerId()));
    EXPECT_NE(refused, "no failure");
    EXPECT_EQ(refused.find("unreachable"), std::string::npos) << refused;

    // The recipient checks the card with the service.
    TirlsReceipts receipts(base::Clock::system());
    receipts.api = [&] { return std::make_shared<TirlsApi>(relay.url(), friendly.signer); };
    EXPECT_TRUE(wait(receipts.check(*card, sender.carrier.signerId(), friendly.carrier.signerId())));
    const TirlsCard forged{card->n + 1, "", card->id};
    EXPECT_FALSE(wait(receipts.check(forged, sender.carrier.signerId(), friendly.carrier.signerId())));
    EXPECT_EQ(receipts.stateOf(forged, sender.carrier.signerId(), friendly.carrier.signerId()),
              TirlsCardState::refused);
  }
}

}  // namespace
}  // namespace me
