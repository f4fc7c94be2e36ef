// Ann with two devices and Bob, each device with every people service brought up over its own network on a
// real relay that keeps accounts: a friendship, texts, read marks and copies between Ann's own devices, a
// group, a vouch and a profile change.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/doviridaz/people/buddy_peers.h"
#include "app/doviridaz/start/people_services.h"
#include "app/net/account/tests/account_fixture.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/service/own_room.h"
#include "app/net/switchboard/files_fs_store.h"
#include "base/bytes.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

namespace fs = std::filesystem;
using net::NetKeys;
using namespace std::chrono_literals;

class Ground : public net::NetGround {
 public:
  Ground(NetKeys keys, base::Bytes mine, Buddies*& buddies)
      : keys_(std::move(keys)), mine_(std::move(mine)), buddies_(buddies) {}

  std::string choice(const std::string& key, const std::string& fallback) const override {
    auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
  }
  void set(const std::string& key, const std::string& value) override { settings[key] = value; }
  void keep(const std::string& key, const std::string& value) override { settings[key] = value; }
  base::Task<net::GroundIdentity> identity() override {
    co_return net::GroundIdentity{keys_.id(), keys_.publicKey()};
  }
  base::Task<base::Bytes> sign(base::Bytes message) override {
    co_return net::KeysSigner(keys_).signNow(message);
  }
  base::Task<std::vector<net::GroundPeer>> peers() override {
    co_return buddyPeers(*buddies_->people(), keys_);
  }
  base::Task<std::set<std::string>> friendsAmong(std::vector<std::string> ids) override {
    co_return buddyFriends(*buddies_->people(), ids);
  }
  base::Task<std::optional<base::Bytes>> mineKey() override { co_return mine_; }
  base::Task<std::optional<std::string>> secretRead(std::string name) override {
    auto it = secrets.find(name);
    if (it == secrets.end()) co_return std::nullopt;
    co_return it->second;
  }
  base::Task<void> secretKeep(std::string name, std::string value) override {
    secrets[name] = value;
    co_return;
  }

  std::map<std::string, std::string> settings, secrets;

 private:
  NetKeys keys_;
  base::Bytes mine_;
  Buddies*& buddies_;
};

struct MemorySettings : FriendsSettings {
  std::string choice(const std::string& key, const std::string& fallback) const override {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  void set(const std::string& key, const std::string& value) override { values[key] = value; }
  void keep(const std::string& key, const std::string& value) override { values[key] = value; }
  std::map<std::string, std::string> values;
};

struct Profile : OwnProfile {
  std::optional<std::string> username() const override { return user; }
  std::string displayName() const override { return name; }
  std::string user, name;
};

// The facade's rows as one device keeps them: friend texts, read marks and group texts.
struct Feed {
  void serve(core::MemoryCalls& calls) {
    auto row = [this](const base::Json& a, bool out) {
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]["mid"] == a["mid"]) return static_cast<std::int64_t>(i + 1);
      rows.push_back({{"address", a["address"]}, {"body", a["body"]}, {"mid", a["mid"]}, {"out", out}});
      return static_cast<std::int64_t>(rows.size());
    };
    calls.on("netTextOut", [row](const base::Json& a) { return base::Json(row(a, true)); });
    calls.on("netTextIn", [row](const base::Json& a) {
      row(a, false);
      return base::Json(a["at"]);
    });
    calls.on("netTextState", [](const base::Json&) { return base::Json(); });
    calls.on("netTextDrop", [](const base::Json&) { return base::Json(); });
    calls.on("netReadMarks", [this](const base::Json&) { return base::Json(marks); });
    calls.on("netReadKeep", [this](const base::Json& a) {
      const std::string address = a["address"];
      const std::int64_t at = a["at"];
      if (marks.contains(address) && marks[address].get<std::int64_t>() >= at) return base::Json(false);
      marks[address] = at;
      return base::Json(true);
    });
    calls.on("groupTextIn", [this](const base::Json& a) {
      groupIn.push_back(a["body"].get<std::string>());
      return base::Json();
    });
    calls.on("groupTextOut", [this](const base::Json&) { return base::Json(++groupRows); });
    calls.on("groupTextState", [](const base::Json&) { return base::Json(); });
    calls.on("groupNote", [](const base::Json&) { return base::Json(); });
  }
  std::vector<std::string> texts(const std::string& address) const {
    std::vector<std::string> out;
    for (const auto& r : rows)
      if (r["address"] == address)
        out.push_back((r["out"].get<bool>() ? "" : "> ") + r["body"].get<std::string>());
    return out;
  }
  base::Json rows = base::Json::array();
  base::Json marks = base::Json::object();
  std::vector<std::string> groupIn;
  std::int64_t groupRows = 0;
};

struct Device {
  Device(fs::path folder, const std::string& url, NetKeys keys, base::Bytes mine, std::string username)
      : ground(keys, std::move(mine), buddiesSeen),
        calls(std::make_shared<core::MemoryCalls>()),
        profile(std::make_shared<Profile>()),
        net(std::make_unique<net::Net>(base::Clock::system())) {
    fs::create_directories(folder);
    ground.settings["net_hub"] = url;
    sms.install(calls);
    sms.setStandalone(true);
    feed.serve(*calls);
    profile->user = username;
    profile->name = username;
    net->ledgerStore = [folder] {
      return std::make_shared<net::FilesFsStore>(std::optional<fs::path>(folder / "ledger"));
    };
    net->routesStore = [folder] {
      return std::make_shared<net::FilesFsStore>(std::optional<fs::path>(folder / "routes"));
    };
    const OwnAccount own{keys.id(), base::toBase64(keys.publicKey()), username};
    PeopleParts parts;
    parts.net = net.get();
    parts.ground = &ground;
    parts.sms = &sms;
    parts.settings = &settings;
    parts.deviceStore = &devices;
    parts.folder = folder;
    parts.own = [own] { return std::optional(own); };
    parts.profile = profile;
    parts.signer = [keys](base::Bytes message) -> base::Task<base::Bytes> {
      co_return net::KeysSigner(keys).signNow(message);
    };
    parts.clock = &base::Clock::system();
    people = std::make_unique<PeopleServices>(parts);
    buddiesSeen = &people->buddies();
  }

  void start() {
    base::runUntilDone(people->start(), 30s);
    ASSERT_TRUE(net->started());
    ASSERT_TRUE(base::runUntil([&] { return net->hub()->state() == net::CarrierState::up; }, 30s));
  }
  void stop() {
    base::runUntilDone(people->shutdown(), 20s);
    people.reset();
  }
  void claim(const std::string& name) {
    bool ok = false;
    auto sub = net->hub()->handles().listen([&](const base::Json& m) {
      if (base::readString(m, "dir") == "claim") ok = m.value("ok", false);
    });
    ASSERT_TRUE(net->hub()->sayHandles({{"dir", "claim"}, {"name", name}}));
    ASSERT_TRUE(base::runUntil([&] { return ok; }, 10s));
  }
  bool inRoom() const { return net->ownRoom() && net->ownRoom()->inRoom(); }

  Buddies* buddiesSeen = nullptr;
  Ground ground;
  std::shared_ptr<core::MemoryCalls> calls;
  core::Sms sms;
  Feed feed;
  MemorySettings settings;
  net::MemoryMeStore devices;
  std::shared_ptr<Profile> profile;
  std::unique_ptr<net::Net> net;
  std::unique_ptr<PeopleServices> people;
};

NetKeys accountIdentity(const std::string& url) {
  net::account_test::Device device(url);
  const auto draft = device.account.draft();
  EXPECT_TRUE(net::account_test::wait(device.account.createWithoutPassword(draft)));
  return device.port.identity;
}

TEST(PeopleEndToEnd, FriendsGroupsVouchesAndProfilesTravelAndOwnDevicesKeepInStep) {
  char tmpl[] = "/tmp/zk-people-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  auto relay = std::make_unique<net::relay_e2e::Relay>(dir / "relay", net::relay_e2e::freePort(),
                                                       std::vector<std::string>{"--keep-accounts"});
  const NetKeys ann = accountIdentity(relay->url());
  const NetKeys bob = accountIdentity(relay->url());
  auto a1 = std::make_unique<Device>(dir / "a1", relay->url(), ann, base::Bytes(32, 7), "ann");
  auto a2 = std::make_unique<Device>(dir / "a2", relay->url(), ann, base::Bytes(32, 7), "ann");
  auto b = std::make_unique<Device>(dir / "b", relay->url(), bob, base::Bytes(32, 9), "bob");
  a1->start();
  a2->start();
  b->start();
  a1->claim("ann");
  b->claim("bob");
  ASSERT_TRUE(base::runUntil([&] { return a1->inRoom() && a2->inRoom(); }, 30s));

  // Friends.
  base::runUntilDone(a1->people->requests().add("@bob", bob.id().substr(0, 8)), 20s);
  ASSERT_TRUE(base::runUntil(
      [&] {
        auto r = b->people->buddies().byId(ann.id());
        return r && r->state == "invited" && r->check == "ok";
      },
      20s));
  base::runUntilDone(b->people->requests().accept(*b->people->buddies().byId(ann.id())), 20s);
  ASSERT_TRUE(base::runUntil(
      [&] { return a1->people->friends().isFriend("@bob") && b->people->friends().isFriend("@ann"); }, 20s));

  // Now friends, each tells the other where it lives.
  ASSERT_TRUE(base::runUntil([&] { return b->people->buddies().byId(ann.id())->home.has_value(); }, 20s));

  // Texts both ways; Ann's second device gets a copy of what her first one sent.
  EXPECT_TRUE(base::runUntilDone(a1->people->friends().sendText("@bob", "hello bob"), 20s));
  ASSERT_TRUE(base::runUntil([&] { return b->feed.texts("@ann").size() == 1; }, 20s));
  EXPECT_TRUE(base::runUntilDone(b->people->friends().sendText("@ann", "hi ann"), 20s));
  ASSERT_TRUE(base::runUntil([&] { return a1->feed.texts("@bob").size() == 2; }, 20s));
  ASSERT_TRUE(base::runUntil(
      [&] {
        const auto t = a2->feed.texts("@bob");
        return std::find(t.begin(), t.end(), "hello bob") != t.end();
      },
      20s));

  // The key bundles the network took are the friends' devices seen: Bob's one device on Ann's side.
  EXPECT_NE(a1->devices.choice("friend_devices").find(bob.id()), std::string::npos);
  EXPECT_EQ(a1->devices.choice("friend_devices").find(ann.id()), std::string::npos);

  // Ann reads on her first device: the mark reaches her second one, never Bob.
  const std::int64_t readAt = base::Clock::system().epochMs();
  a1->people->friends().noteRead("@bob", readAt);
  ASSERT_TRUE(base::runUntil([&] { return a2->feed.marks.contains("@bob"); }, 20s));
  EXPECT_EQ(a2->feed.marks["@bob"].get<std::int64_t>(), readAt);
  EXPECT_FALSE(b->feed.marks.contains("@ann"));

  // A group of Ann and Bob.
  const Group group = base::runUntilDone(a1->people->groups().create("Walks", {"@bob"}), 20s);
  ASSERT_TRUE(base::runUntil([&] { return b->people->groups().of(group.id).has_value(); }, 20s));
  EXPECT_TRUE(base::runUntilDone(b->people->groups().sendText(group.id, "see you at nine"), 20s));
  ASSERT_TRUE(base::runUntil([&] { return !a1->feed.groupIn.empty(); }, 20s));
  EXPECT_EQ(a1->feed.groupIn.front(), "see you at nine");

  // Ann vouches for Bob: Bob holds it, and her second device, which knows Bob as a friend too, has it among
  // the vouches she gave.
  a2->people->buddies().put(*a1->people->buddies().byId(bob.id()));
  a2->people->buddies().save();
  base::runUntilDone(a1->people->vouches().vouch(*a1->people->buddies().byId(bob.id()), true), 20s);
  ASSERT_TRUE(base::runUntil([&] { return b->people->vouches().vouches().held().contains(ann.id()); }, 20s));
  ASSERT_TRUE(base::runUntil([&] { return !a2->people->vouches().vouches().own().empty(); }, 20s));

  // Ann changes her name: Bob's list shows the new one.
  a1->profile->name = "Ann Walker";
  base::runUntilDone(a1->people->profiles().shareProfile(), 20s);
  ASSERT_TRUE(base::runUntil([&] { return b->people->buddies().byId(ann.id())->name == "Ann Walker"; }, 20s));

  b->stop();
  a2->stop();
  a1->stop();
  relay.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace doviridaz
