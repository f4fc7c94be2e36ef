// Two accounts, each with its own network service, people store, rows and settings, on a real relay that
// keeps accounts: a friend request by username, its acceptance, texts both ways, a restart that keeps the
// history, and a third account that tries to pass itself off as a friend.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/doviridaz/friends/friend_requests.h"
#include "app/doviridaz/friends/friends.h"
#include "app/doviridaz/friends/net_friends_port.h"
#include "app/doviridaz/people/buddies_file.h"
#include "app/doviridaz/people/net_people_port.h"
#include "app/doviridaz/people/people_envelopes.h"
#include "app/net/account/tests/account_fixture.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/service/net.h"
#include "app/net/switchboard/files_fs_store.h"
#include "base/bytes.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

namespace fs = std::filesystem;
using net::NetCrypto;
using net::NetKeys;

// What outlives one run of the app on a device: its settings, secrets and the facade's rows.
struct Kept {
  std::map<std::string, std::string> settings;
  std::map<std::string, std::string> secrets;
  fs::path folder;
};

// The network's ground over the people store: every person with a key is a peer, sealed with the pair key.
class PeopleGround : public net::NetGround {
 public:
  PeopleGround(NetKeys keys, Kept& kept, Buddies& buddies)
      : keys_(std::move(keys)), kept_(kept), buddies_(buddies) {}

  std::string choice(const std::string& key, const std::string& fallback) const override {
    auto it = kept_.settings.find(key);
    return it == kept_.settings.end() ? fallback : it->second;
  }
  void set(const std::string& key, const std::string& value) override { kept_.settings[key] = value; }
  void keep(const std::string& key, const std::string& value) override { kept_.settings[key] = value; }
  base::Task<net::GroundIdentity> identity() override {
    co_return net::GroundIdentity{keys_.id(), keys_.publicKey()};
  }
  base::Task<base::Bytes> sign(base::Bytes message) override {
    co_return net::KeysSigner(keys_).signNow(message);
  }
  base::Task<std::vector<net::GroundPeer>> peers() override {
    std::vector<net::GroundPeer> out;
    for (const auto& person : *buddies_.people()) {
      auto key = base::fromBase64(person.key);
      if (person.state == "blocked" || !key) continue;
      auto shared = NetCrypto::conversationKey(keys_, *key);
      if (!shared) continue;
      out.push_back(net::GroundPeer{"@" + person.username, person.id, NetCrypto::derive(*shared, "pair"),
                                    person.name.empty() ? std::nullopt : std::optional(person.name)});
    }
    co_return out;
  }
  base::Task<std::set<std::string>> friendsAmong(std::vector<std::string> ids) override {
    std::set<std::string> out;
    for (const auto& id : ids)
      if (auto person = buddies_.byId(id); person && person->state == "yes") out.insert(id);
    co_return out;
  }
  base::Task<std::optional<std::string>> secretRead(std::string name) override {
    auto it = kept_.secrets.find(name);
    if (it == kept_.secrets.end()) co_return std::nullopt;
    co_return it->second;
  }
  base::Task<void> secretKeep(std::string name, std::string value) override {
    kept_.secrets[name] = value;
    co_return;
  }

 private:
  NetKeys keys_;
  Kept& kept_;
  Buddies& buddies_;
};

struct KeptSettings : FriendsSettings {
  explicit KeptSettings(Kept& kept) : kept(kept) {}
  std::string choice(const std::string& key, const std::string& fallback) const override {
    auto it = kept.settings.find("app." + key);
    return it == kept.settings.end() ? fallback : it->second;
  }
  void set(const std::string& key, const std::string& value) override { kept.settings["app." + key] = value; }
  void keep(const std::string& key, const std::string& value) override { set(key, value); }
  Kept& kept;
};

// The facade's rows of friend texts, kept in a file the way a backend keeps its store.
class Rows {
 public:
  explicit Rows(fs::path file) : file_(std::move(file)) {
    std::ifstream in(file_);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (auto read = base::parseJson(text); read && read->is_array()) rows_ = *read;
  }
  void serve(core::MemoryCalls& calls) {
    calls.on("netTextOut", [this](const base::Json& a) { return base::Json(file(a, true)); });
    calls.on("netTextIn", [this](const base::Json& a) {
      const auto row = file(a, false);
      return base::Json(rows_[row - 1]["at"]);
    });
    calls.on("netTextState", [this](const base::Json& a) {
      const auto id = a["id"].get<std::int64_t>();
      if (id >= 1 && id <= static_cast<std::int64_t>(rows_.size())) rows_[id - 1]["state"] = a["state"];
      save();
      return base::Json();
    });
    calls.on("netTextDrop", [this](const base::Json& a) {
      const auto id = a["id"].get<std::int64_t>();
      if (id >= 1 && id <= static_cast<std::int64_t>(rows_.size())) rows_[id - 1]["state"] = "dropped";
      save();
      return base::Json();
    });
  }
  // The texts of one conversation in order, "> " before the ones that came in.
  std::vector<std::string> of(const std::string& address) const {
    std::vector<std::string> out;
    for (const auto& r : rows_)
      if (r["address"] == address && r["state"] != "dropped")
        out.push_back((r["out"].get<bool>() ? "" : "> ") + r["body"].get<std::string>());
    return out;
  }
  std::string stateOf(const std::string& body) const {
    for (const auto& r : rows_)
      if (r["body"] == body) return r["state"].get<std::string>();
    return "";
  }

 private:
  std::int64_t file(const base::Json& a, bool out) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i]["mid"] == a["mid"]) return static_cast<std::int64_t>(i + 1);
    rows_.push_back({{"address", a["address"]},
                     {"body", a["body"]},
                     {"at", a["at"]},
                     {"mid", a["mid"]},
                     {"out", out},
                     {"state", out ? "sending" : "in"}});
    save();
    return static_cast<std::int64_t>(rows_.size());
  }
  void save() const { std::ofstream(file_) << rows_.dump(); }

  fs::path file_;
  base::Json rows_ = base::Json::array();
};

// One run of the app on one device.
struct Side {
  Side(Kept& kept, NetKeys keys, std::string username)
      : kept(kept),
        store(std::make_shared<BuddiesFile>(kept.folder / "buddies.json")),
        buddies(store),
        ground(keys, kept, buddies),
        calls(std::make_shared<core::MemoryCalls>()),
        rows(kept.folder / "rows.json"),
        settings(kept),
        net(std::make_unique<net::Net>(base::Clock::system())) {
    buddies.load();
    sms.install(calls);
    sms.setStandalone(true);
    rows.serve(*calls);
    const fs::path ledger = kept.folder / "ledger";
    const fs::path routes = kept.folder / "routes";
    net->ledgerStore = [ledger] {
      return std::make_shared<net::FilesFsStore>(std::optional<fs::path>(ledger));
    };
    net->routesStore = [routes] {
      return std::make_shared<net::FilesFsStore>(std::optional<fs::path>(routes));
    };
    const OwnAccount own{keys.id(), base::toBase64(keys.publicKey()), username};
    peoplePort = std::make_shared<NetPeoplePort>(*net, buddies, [own] { return std::optional(own); });
    requests = std::make_unique<FriendRequests>(buddies, peoplePort, base::Clock::system());
    people = std::make_unique<PeopleEnvelopes>(buddies, *requests, peoplePort);
    people->attach(*net);
    friendsPort = std::make_shared<NetFriendsPort>(*net, sms, buddies);
    friends = std::make_unique<Friends>(friendsPort, base::Clock::system());
  }

  void start() {
    base::runUntilDone(net->start(ground), std::chrono::seconds(30));
    ASSERT_TRUE(net->started());
    ASSERT_TRUE(base::runUntil([&] { return net->hub()->state() == net::CarrierState::up; },
                               std::chrono::seconds(30)))
        << net->hub()->problem().value_or("") << " " << net->hubUrl() << " "
        << (net->events().empty() ? "" : net->events().front().text);
    base::runUntilDone(friends->start(&settings));
  }
  void stop() {
    friends.reset();
    base::runUntilDone(net->shutdown(), std::chrono::seconds(20));
  }
  // Claims the username in the relay's directory, as the own profile does.
  void claim(const std::string& name) {
    bool ok = false;
    auto sub = net->hub()->handles().listen([&](const base::Json& m) {
      if (base::readString(m, "dir") == "claim") ok = m.value("ok", false);
    });
    ASSERT_TRUE(net->hub()->sayHandles({{"dir", "claim"}, {"name", name}}));
    ASSERT_TRUE(base::runUntil([&] { return ok; }, std::chrono::seconds(10)));
  }

  Kept& kept;
  std::shared_ptr<BuddiesFile> store;
  Buddies buddies;
  PeopleGround ground;
  std::shared_ptr<core::MemoryCalls> calls;
  core::Sms sms;
  Rows rows;
  KeptSettings settings;
  std::unique_ptr<net::Net> net;
  std::shared_ptr<NetPeoplePort> peoplePort;
  std::unique_ptr<FriendRequests> requests;
  std::unique_ptr<PeopleEnvelopes> people;
  std::shared_ptr<NetFriendsPort> friendsPort;
  std::unique_ptr<Friends> friends;
};

NetKeys accountIdentity(const std::string& url) {
  net::account_test::Device device(url);
  const auto draft = device.account.draft();
  EXPECT_TRUE(net::account_test::wait(device.account.createWithoutPassword(draft)));
  return device.port.identity;
}

class FriendsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-friends-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    relay = std::make_unique<net::relay_e2e::Relay>(dir / "relay", net::relay_e2e::freePort(),
                                                    std::vector<std::string>{"--keep-accounts"});
    for (Kept* k : {&keptA, &keptB, &keptC}) {
      k->folder = dir / std::to_string(reinterpret_cast<std::uintptr_t>(k));
      fs::create_directories(k->folder);
      k->settings["net_hub"] = relay->url();
    }
  }
  void TearDown() override {
    relay.reset();
    fs::remove_all(dir);
  }

  fs::path dir;
  std::unique_ptr<net::relay_e2e::Relay> relay;
  Kept keptA, keptB, keptC;
};

TEST_F(FriendsEndToEnd, TwoFriendsWriteBothWaysAcrossARestartAndAForgedSenderIsRefused) {
  const NetKeys ann = accountIdentity(relay->url());
  const NetKeys bob = accountIdentity(relay->url());
  auto a = std::make_unique<Side>(keptA, ann, "ann");
  auto b = std::make_unique<Side>(keptB, bob, "bob");
  a->start();
  b->start();
  a->claim("ann");
  b->claim("bob");

  // Ann asks for @bob; Bob's device records the request, checked against the relay's directory.
  const Buddy asked = base::runUntilDone(a->requests->add("@bob"), std::chrono::seconds(20));
  EXPECT_EQ(asked.state, "asked");
  EXPECT_EQ(asked.id, bob.id());
  ASSERT_TRUE(base::runUntil(
      [&] {
        auto r = b->buddies.byId(ann.id());
        return r && r->state == "invited" && r->check == "ok";
      },
      std::chrono::seconds(20)));

  // Bob accepts; Ann hears it, and both see a friend.
  base::runUntilDone(b->requests->accept(*b->buddies.byId(ann.id())), std::chrono::seconds(20));
  ASSERT_TRUE(
      base::runUntil([&] { return a->buddies.byId(bob.id())->state == "yes"; }, std::chrono::seconds(20)));
  ASSERT_TRUE(base::runUntil([&] { return a->friends->isFriend("@bob") && b->friends->isFriend("@ann"); },
                             std::chrono::seconds(10)));

  // Texts both ways, each filed once on the other side and delivered on its own.
  EXPECT_TRUE(base::runUntilDone(a->friends->sendText("@bob", "hello bob"), std::chrono::seconds(20)));
  ASSERT_TRUE(base::runUntil([&] { return b->rows.of("@ann").size() == 1; }, std::chrono::seconds(20)));
  EXPECT_TRUE(base::runUntilDone(b->friends->sendText("@ann", "hi ann"), std::chrono::seconds(20)));
  ASSERT_TRUE(base::runUntil([&] { return a->rows.of("@bob").size() == 2; }, std::chrono::seconds(20)));
  EXPECT_EQ(a->rows.of("@bob"), (std::vector<std::string>{"hello bob", "> hi ann"}));
  EXPECT_EQ(b->rows.of("@ann"), (std::vector<std::string>{"> hello bob", "hi ann"}));
  EXPECT_TRUE(
      base::runUntil([&] { return a->rows.stateOf("hello bob") == "delivered"; }, std::chrono::seconds(20)));

  // Bob's app restarts: the history is still there and the friendship carries on.
  b->stop();
  b.reset();
  b = std::make_unique<Side>(keptB, bob, "bob");
  b->start();
  EXPECT_EQ(b->rows.of("@ann"), (std::vector<std::string>{"> hello bob", "hi ann"}));
  ASSERT_TRUE(b->friends->isFriend("@ann"));
  EXPECT_TRUE(base::runUntilDone(a->friends->sendText("@bob", "still there?"), std::chrono::seconds(20)));
  ASSERT_TRUE(base::runUntil([&] { return b->rows.of("@ann").size() == 3; }, std::chrono::seconds(30)));
  EXPECT_TRUE(base::runUntilDone(b->friends->sendText("@ann", "yes"), std::chrono::seconds(20)));
  ASSERT_TRUE(base::runUntil([&] { return a->rows.of("@bob").size() == 4; }, std::chrono::seconds(30)));

  // Eve knows both keys. A greeting carrying Ann's key from Eve's account, and texts sealed by Eve, are
  // refused: nothing is recorded, filed or changed.
  const NetKeys eveKeys = NetKeys::generate();
  auto eve = std::make_unique<Side>(keptC, eveKeys, "eve");
  Buddy bobAtEve;
  bobAtEve.username = "bob";
  bobAtEve.id = bob.id();
  bobAtEve.key = base::toBase64(bob.publicKey());
  bobAtEve.state = "yes";
  eve->buddies.put(bobAtEve);
  eve->buddies.save();
  eve->start();
  base::OrderedJson forged{{"buddy", "ask"}, {"k", base::toBase64(ann.publicKey())}, {"u", "ann"}};
  EXPECT_TRUE(
      base::runUntilDone(eve->peoplePort->send(bob.id(), "hello", forged, false), std::chrono::seconds(20)));
  net::Envelope::Options o;
  o.body = {{"t", "it's ann, new device"}};
  const auto sealed = base::runUntilDone(eve->net->send(*eve->net->byId(bob.id()), net::Envelope("text", o)),
                                         std::chrono::seconds(20));
  EXPECT_TRUE(sealed.via);
  base::OrderedJson ending{{"s", "end"}};
  EXPECT_TRUE(
      base::runUntilDone(eve->peoplePort->send(bob.id(), "buddy", ending, true), std::chrono::seconds(20)));
  // A text from Ann sent after them arrives, so Bob has taken whatever Eve's came before it.
  EXPECT_TRUE(base::runUntilDone(a->friends->sendText("@bob", "after eve"), std::chrono::seconds(20)));
  ASSERT_TRUE(base::runUntil([&] { return b->rows.of("@ann").size() == 5; }, std::chrono::seconds(30)));
  base::runUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_FALSE(b->buddies.byId(eveKeys.id()));
  EXPECT_EQ(b->buddies.byId(ann.id())->state, "yes");
  EXPECT_EQ(b->buddies.people()->size(), 1u);
  for (const auto& line : b->rows.of("@ann"))
    EXPECT_EQ(line.find("new device"), std::string::npos);

  eve->stop();
  b->stop();
  a->stop();
}

}  // namespace
}  // namespace doviridaz
