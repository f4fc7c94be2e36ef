#include "app/net/service/routes_kept.h"

#include <gtest/gtest.h>

#include "app/net/switchboard/fs_store.h"
#include "base/main_loop.h"

namespace net {
namespace {

const std::string kMe(32, '0');
std::string peer(char c) {
  return std::string(32, c);
}

class RoutesKeptTest : public ::testing::Test {
 protected:
  void store(const base::Json& u) {
    base::runUntilDone(memory->write("used", base::Json{{"v", 1}, {"me", kMe}, {"u", u}}.dump()));
  }
  base::FakeClock clock;
  std::shared_ptr<MemoryFsStore> memory = std::make_shared<MemoryFsStore>();
};

TEST_F(RoutesKeptTest, ReadingKeepsWellFormedRecentEntriesOnly) {
  const std::int64_t now = clock.epochMs();
  const std::int64_t day = 86'400'000;
  store({{peer('a'), {"hub", now - 1000, nullptr, nullptr}},
         {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", {"hub", now, nullptr, nullptr}},
         {peer('b'), {"hub", now, "lan"}},
         {peer('c'), {"HUB", now, "lan", now - 5}},
         {peer('d'), {"abcdefghijklm", now, nullptr, nullptr}},
         {peer('e'), {"hub", 0, "p2p", now - 7}},
         {peer('7'), {"hub", now - 8 * day, nullptr, nullptr}},
         {peer('8'), {"hub", now + 2 * day, nullptr, nullptr}},
         {peer('9'), {"hub", now + day / 2, nullptr, nullptr}}});
  RoutesKept kept(memory, kMe, clock);
  const auto used = base::runUntilDone(kept.read());
  std::vector<std::string> ids = used.keys();
  EXPECT_EQ(ids, (std::vector<std::string>{peer('a'), peer('e'), peer('c'), peer('9')}));
  EXPECT_FALSE(used.find(peer('c'))->sentBy);
  EXPECT_FALSE(used.find(peer('e'))->sentBy);
  EXPECT_EQ(used.find(peer('e'))->cameBy, "p2p");

  RoutesKept other(memory, std::string(32, '1'), clock);
  EXPECT_TRUE(base::runUntilDone(other.read()).empty());
}

TEST_F(RoutesKeptTest, ABurstOfChangesIsOneWriteAndAWipeEndsWriting) {
  RoutesKept kept(memory, kMe, clock);
  RoutesKept::Used used;
  used.set(peer('a'), RouteUse{"hub", std::nullopt, clock.epochMs(), std::nullopt});
  for (int i = 0; i < 3; ++i)
    kept.changed([&] { return used; });
  clock.advance(std::chrono::seconds(7));
  EXPECT_EQ(memory->writes(), 0u);
  clock.advance(std::chrono::seconds(2));
  base::drain();
  EXPECT_EQ(memory->writes(), 1u);
  EXPECT_EQ(base::runUntilDone(kept.read()).size(), 1u);
  base::runUntilDone(kept.wipe());
  kept.changed([&] { return used; });
  clock.advance(std::chrono::seconds(9));
  EXPECT_TRUE(base::runUntilDone(kept.read()).empty());
  EXPECT_EQ(base::runUntilDone(memory->read("used")), "");
}

TEST_F(RoutesKeptTest, TheNewest200AreReadBack) {
  base::Json u = base::Json::object();
  for (int i = 0; i < 250; ++i) {
    char id[33];
    std::snprintf(id, sizeof id, "%032x", i);
    u[id] = {"hub", clock.epochMs() - 250 + i, nullptr, nullptr};
  }
  store(u);
  RoutesKept kept(memory, kMe, clock);
  const auto used = base::runUntilDone(kept.read());
  EXPECT_EQ(used.size(), 200u);
  EXPECT_EQ(*used.begin()->second.sentAt, clock.epochMs() - 200);
}

}  // namespace
}  // namespace net
