// Two devices of one account, each with its own friends service, linked so that what one sends to its own
// devices arrives at the other from the account's own peer: the one-time history transfer and the
// catch-up after an absence.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/doviridaz/friends/friends.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

const std::string kMe(32, 'f');

struct MemorySettings : FriendsSettings {
  std::string choice(const std::string& key, const std::string& fallback) const override {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  void set(const std::string& key, const std::string& value) override { values[key] = value; }
  void keep(const std::string& key, const std::string& value) override { values[key] = value; }
  std::map<std::string, std::string> values;
};

struct Device : FriendsPort {
  Device(std::string id, std::string hub) : id(std::move(id)), hub(std::move(hub)) {}

  bool internet() override { return true; }
  bool isMine(const net::Peer& p) const override { return p.id == kMe; }
  std::optional<std::pair<std::string, std::string>> thisDevice() const override {
    return std::make_pair(id, "Desk " + id.substr(0, 2));
  }
  base::Task<std::optional<std::string>> vouch(std::string device, std::string tag) override {
    if (!other || device != other->id || tag != other->hub) co_return std::nullopt;
    co_return "Desk " + device.substr(0, 2);
  }
  base::Task<std::optional<std::vector<std::string>>> listedDevices() override {
    co_return std::vector<std::string>{id, other->id};
  }
  base::Task<net::Delivery> sendMine(net::Envelope envelope, std::string tag, bool, bool) override {
    sentMine.emplace_back(envelope.kind(), tag);
    if (!linked || !other)
      co_return net::Delivery{envelope.id(), std::nullopt, std::nullopt, false, {"not linked"}};
    net::Received r{
        net::Peer{kMe, base::Bytes(32, 1), std::nullopt, std::nullopt}, envelope, "hub", true, {}};
    r.arrived.device = hub;
    other->received_.add(r);
    co_return net::Delivery{envelope.id(), "hub", net::Handed::passed, false, {}};
  }
  base::Task<std::vector<PastConversation>> history(std::optional<std::int64_t> since,
                                                    std::optional<std::int64_t> before) override {
    std::vector<PastConversation> out;
    for (const auto& [address, rows] : stored) {
      PastConversation c;
      c.address = address;
      for (const auto& row : rows)
        if ((!since || row.kept >= *since) && (!before || row.kept < *before)) c.rows.push_back(row);
      out.push_back(c);
    }
    co_return out;
  }
  base::Task<void> keepHistory(std::string address, std::vector<PastRow> rows,
                               std::optional<std::int64_t>) override {
    for (auto& row : rows)
      taken[address].push_back(row.text);
    co_return;
  }

  std::string id, hub;
  Device* other = nullptr;
  bool linked = true;
  std::map<std::string, std::vector<PastRow>> stored;
  std::map<std::string, std::vector<std::string>> taken;
  std::vector<std::pair<std::string, std::string>> sentMine;
};

class OwnDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desk->other = laptop.get();
    laptop->other = desk.get();
    for (int i = 0; i < 5; ++i) {
      PastRow row;
      row.at = clock.epochMs() - 10'000 + i;
      row.kept = row.at;
      row.out = i % 2 == 0;
      row.text = "text " + std::to_string(i);
      row.id = "id" + std::to_string(i);
      desk->stored["@ann"].push_back(row);
    }
  }
  void run(base::Millis total) {
    for (base::Millis passed{0}; passed < total; passed += base::Millis(50)) {
      clock.advance(base::Millis(50));
      base::drain();
    }
  }

  base::FakeClock clock;
  std::shared_ptr<Device> desk = std::make_shared<Device>(std::string(32, 'd'), "hub-desk");
  std::shared_ptr<Device> laptop = std::make_shared<Device>(std::string(32, 'c'), "hub-laptop");
  MemorySettings deskSettings, laptopSettings;
  Friends deskFriends{desk, clock};
  Friends laptopFriends{laptop, clock};
};

TEST_F(OwnDevicesTest, ANewDeviceGetsTheHistoryOnceAndTheAnswerIsConfirmed) {
  base::runUntilDone(deskFriends.start(&deskSettings));
  desk->sentMine.clear();
  base::runUntilDone(laptopFriends.start(&laptopSettings));
  run(std::chrono::seconds(5));
  // The history and the catch-up both bring the rows; the store files each message id once.
  const auto& taken = laptop->taken["@ann"];
  EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()),
            (std::set<std::string>{"text 0", "text 1", "text 2", "text 3", "text 4"}));
  EXPECT_EQ(laptopSettings.values["history_done"], "on");
  const auto answered = base::Json::parse(deskSettings.values["history_answered"]);
  EXPECT_EQ(answered[laptop->id]["h"], "hub-laptop");
  EXPECT_EQ(answered[laptop->id]["got"], true);
  EXPECT_EQ(deskSettings.values["history_note"].rfind("History sent to Desk cc on ", 0), 0u);
}

TEST_F(OwnDevicesTest, ADeviceThatWasAwayCatchesUpAndRemembersHowFarItGot) {
  // The history was taken long ago: only the catch-up runs.
  laptopSettings.values["history_done"] = "on";
  deskSettings.values["history_done"] = "on";
  base::runUntilDone(deskFriends.start(&deskSettings));
  base::runUntilDone(laptopFriends.start(&laptopSettings));
  run(std::chrono::seconds(5));
  EXPECT_EQ(laptop->taken["@ann"].size(), 5u);
  EXPECT_FALSE(laptopSettings.values["since_last"].empty());
  const auto by = base::Json::parse(laptopSettings.values["since_by"]);
  EXPECT_TRUE(by.contains(desk->id));
  const auto asks = base::Json::parse(laptopSettings.values["since_asks"]);
  ASSERT_FALSE(asks.empty());
  EXPECT_EQ(asks.back()["st"], "end");

  // A stranger's device, with a hub tag the account does not list, gets no answer.
  desk->sentMine.clear();
  net::Envelope::Options o;
  o.body = {{"n", "strangernonce"}, {"d", std::string(32, 'e')}, {"s", 0}, {"v", 2}, {"b", 1}};
  net::Received r{net::Peer{kMe, base::Bytes(32, 1), std::nullopt, std::nullopt},
                  net::Envelope("mine-since", o),
                  "hub",
                  true,
                  {}};
  r.arrived.device = "hub-stranger";
  desk->received().add(r);
  run(std::chrono::seconds(5));
  for (const auto& [kind, tag] : desk->sentMine)
    EXPECT_NE(kind, "mine-past");
}

}  // namespace
}  // namespace doviridaz
