#include "relay/home_record/home_desk.h"

#include <gtest/gtest.h>

#include "relay/home_record/relay_home_record.h"
#include "relay/hub/manual_clock.h"
#include "relay/hub/tests/test_keys.h"

namespace relay {
namespace {

using testing::TestKey;

class HomeDeskTest : public ::testing::Test {
 protected:
  base::Json record(const TestKey& key, std::uint32_t serial) {
    const std::vector<std::string> addresses{"wss://relay.example/hub"};
    const auto bytes = RelayHomeRecord::signedBytes(key.id(), addresses, serial, clock_.now());
    return base::Json{{"v", 1},      {"a", key.id()},     {"k", key.keyBase64()},      {"h", addresses},
                      {"n", serial}, {"t", clock_.now()}, {"s", key.signBase64(bytes)}};
  }
  base::Json ask(const std::string& id) { return base::Json{{"dir", "home?"}, {"a", id}}; }
  base::Json hand(const base::Json& rec) { return base::Json{{"dir", "home"}, {"rec", rec}}; }

  ManualClock clock_;
  ManualWorker worker_;
  HomeBook book_{std::nullopt, clock_, worker_};
  HomeDesk desk_{book_, clock_};
};

TEST_F(HomeDeskTest, AClientHandsInItsRecordAndGetsOnlyItsOwnBack) {
  TestKey key, other;
  EXPECT_EQ((*desk_.said(key.id(), ask(key.id())))["none"], true);
  const auto kept = *desk_.said(key.id(), hand(record(key, 3)));
  EXPECT_EQ(kept["ok"], true);
  EXPECT_EQ(kept["n"], 3);
  EXPECT_EQ(kept["a"], key.id());
  EXPECT_EQ((*desk_.said(key.id(), ask(key.id())))["rec"]["n"], 3);
  EXPECT_EQ((*desk_.said(other.id(), ask(key.id())))["none"], true);
  // An older record is held, not taken; a broken one is bad.
  EXPECT_EQ((*desk_.said(key.id(), hand(record(key, 2))))["n"], 3);
  auto broken = record(key, 4);
  broken["h"] = {"wss://elsewhere.example/hub"};
  EXPECT_EQ((*desk_.said(key.id(), hand(broken)))["err"], "bad");
  EXPECT_FALSE(desk_.said(key.id(), base::Json{{"dir", "whois"}}));
}

TEST_F(HomeDeskTest, OneSourceGetsFiveChecksASecondAndTheRelayTwenty) {
  TestKey key;
  for (std::uint32_t n = 1; n <= 5; ++n)
    EXPECT_EQ(desk_.takeRecord(record(key, n), key.id(), true), "kept") << n;
  EXPECT_EQ(desk_.takeRecord(record(key, 6), key.id(), true), "busy");
  EXPECT_EQ((*desk_.said(key.id(), hand(record(key, 7))))["err"], "busy");
  clock_.advance(1'000);
  EXPECT_EQ(desk_.takeRecord(record(key, 8), key.id(), true), "kept");
  int busy = 0;
  for (int i = 0; i < 25; ++i) {
    TestKey someone;
    if (desk_.takeRecord(record(someone, 1), "relay:u:wss://peer.example/hub", false, 6'000) == "busy")
      ++busy;
  }
  EXPECT_GT(busy, 0);
}

}  // namespace
}  // namespace relay
