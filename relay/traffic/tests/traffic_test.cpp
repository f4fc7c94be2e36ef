#include "relay/traffic/traffic.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/asio/io_context.hpp>

#include "base/private_file.h"

namespace relay {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

class TrafficTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    folder = fs::temp_directory_path() / ("traffic-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // 2026-03-10 12:00:00 UTC
  system_clock::time_point now = system_clock::from_time_t(1773144000);
  boost::asio::io_context io;
  fs::path folder;

  RelayHostLimits limits(std::int64_t up = 0, std::int64_t month = 0) {
    RelayHostLimits l;
    l.disk = 1000000000;
    l.up = up;
    l.month = month;
    l.resetDay = 1;
    return l;
  }
  std::unique_ptr<Traffic> make(RelayHostLimits l, std::optional<fs::path> file = std::nullopt) {
    return std::make_unique<Traffic>(io.get_executor(), std::nullopt, std::move(l), file, [this] { return now; });
  }
};

TEST_F(TrafficTest, BucketCapAndDebt) {
  TokenBucket bucket;
  EXPECT_EQ(bucket.reserve(1000000, 0), 0us) << "rate 0 is unlimited";
  bucket.setRate(100000, 0);
  EXPECT_EQ(bucket.reserve(25000, 0), 250000us) << "starts empty";
  EXPECT_EQ(bucket.reserve(0, 10000000), 0us);
  EXPECT_DOUBLE_EQ(bucket.level(), 25000) << "refills to the cap of rate / 4";
  bucket.setRate(1000, 10000000);
  EXPECT_DOUBLE_EQ(bucket.level(), 16384) << "the cap never falls below 16 KiB";
}

TEST_F(TrafficTest, MonthCapSlowsBothWaysToATrickle) {
  struct Case {
    std::int64_t up;
    std::int64_t expectedRate;
  };
  for (auto c : {Case{0, 16384}, Case{8000, 8000}, Case{1000000, 16384}}) {
    auto traffic = make(limits(c.up, 1000));
    traffic->inWait(999);
    EXPECT_FALSE(traffic->capped());
    traffic->inWait(1);
    EXPECT_TRUE(traffic->capped()) << "reached exactly";
    // The bucket starts empty: a second's worth of bytes waits one second.
    EXPECT_EQ(traffic->outWait(c.expectedRate), 1s) << c.up;
  }
  auto uncapped = make(limits(0, 0));
  uncapped->inWait(1ll << 40);
  EXPECT_FALSE(uncapped->capped());
  EXPECT_EQ(uncapped->outWait(1ll << 30), 0us);
}

TEST_F(TrafficTest, ShareKeysAndDiskShares) {
  auto l = limits();
  l.isPublic = true;
  l.shares = {{"circleA", 1}, {"public", 1}};
  auto traffic = make(l);
  traffic->circles({{"circleA", {roomHashOf("room1")}}});
  EXPECT_EQ(traffic->keyOf("room1"), "circleA");
  EXPECT_EQ(traffic->keyOf("other"), "public");
  EXPECT_EQ(traffic->shareKeys(), (std::vector<std::string>{"circleA", "public"}));

  traffic->roomsKeep({{"room1", 400000000}, {"other", 600000000}});
  EXPECT_EQ(traffic->keptAll(), 1000000000);
  EXPECT_TRUE(traffic->mayKeep("room1", 100000000)) << "within its share even at the disk limit";
  EXPECT_FALSE(traffic->mayKeep("other", 1)) << "beyond its share and the disk limit";

  auto privateRelay = make(limits());
  EXPECT_EQ(privateRelay->keyOf("other"), roomHashOf("other"));
}

TEST_F(TrafficTest, TickFillsMissedSeconds) {
  auto traffic = make(limits());
  now += 1s;
  traffic->tick();
  traffic->outWait(500);
  now += 5s;
  traffic->tick();
  auto series = traffic->series(TrafficSpan::minute);
  ASSERT_EQ(series.size(), 6u);
  EXPECT_EQ(series.back(), (Traffic::Sample{500, 0}));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(series[i], (Traffic::Sample{0, 0}));
  EXPECT_EQ(traffic->rate(), (Traffic::Sample{166, 0}));
  now += 10min;
  traffic->tick();
  EXPECT_EQ(traffic->series(TrafficSpan::minute).size(), 60u);
  EXPECT_EQ(traffic->series(TrafficSpan::hour).size(), 1u);
}

TEST_F(TrafficTest, UsageOfAnEarlierMonthIsReplacedAndSaved) {
  auto file = folder / "usage.json";
  base::ensurePrivateFolder(folder);
  base::writePrivateFile(file, std::string(R"({"month":"2026-02","up":5,"down":7,"byRoom":{"k":{"up":1,"down":"x","disk":-3}}})"));
  auto traffic = make(limits(), file);
  EXPECT_EQ(traffic->usage().month, "2026-02");
  EXPECT_EQ(traffic->usage().byRoom.at(0).second.down, 0) << "malformed counts read as 0";
  traffic->inWait(10);
  EXPECT_EQ(traffic->usage().month, "2026-03");
  EXPECT_EQ(traffic->usage().down, 10);
  auto saved = HostUsage::decode(base::textOf(*base::readFileBytes(file)));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->month, "2026-03");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TrafficTest, KindsNeverReportNegativeMessages) {
  auto traffic = make(limits());
  traffic->outWait(100);
  traffic->kind(TrafficKind::files, 300);
  EXPECT_EQ(traffic->kinds()[0], 0);
  EXPECT_EQ(traffic->kinds()[1], 300);
}

TEST_F(TrafficTest, UsageMonthFollowsTheResetDay) {
  auto march5 = system_clock::from_time_t(1772712000);  // 2026-03-05 12:00 UTC
  EXPECT_EQ(HostUsage::monthOf(march5, 6), "2026-02");
  EXPECT_EQ(HostUsage::monthOf(march5, 5), "2026-03");
  auto january2 = system_clock::from_time_t(1767355200);  // 2026-01-02 12:00 UTC
  EXPECT_EQ(HostUsage::monthOf(january2, 3), "2025-12");
  EXPECT_EQ(HostUsage::nextReset("2025-12", 3), system_clock::from_time_t(1767398400));  // 2026-01-03 00:00 UTC
}

}  // namespace
}  // namespace relay
