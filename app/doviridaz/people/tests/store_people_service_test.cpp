#include "app/doviridaz/people/store_people_service.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/failure.h"

namespace doviridaz {
namespace {

struct MemoryPort : BuddiesPort {
  void keep(const std::string& json) override { text = json; }
  std::optional<std::string> kept() override { return text; }
  std::optional<std::string> text;
};

struct KnownAccount : FriendRequestsPort {
  std::optional<OwnAccount> me() const override { return own; }
  std::optional<OwnAccount> own;
};

std::string keyOf(std::uint8_t seed) {
  base::Bytes key(33, seed);
  key[0] = 3;
  return base::toBase64(key);
}

TEST(StorePeopleServiceTest, ScreensSeeTheStoreAndHearItsChanges) {
  Buddies buddies(std::make_shared<MemoryPort>());
  auto port = std::make_shared<KnownAccount>();
  StorePeopleService service(buddies, port);
  EXPECT_FALSE(service.available());
  EXPECT_FALSE(service.ownAccountId());
  port->own = OwnAccount{"00aa", keyOf(1), "me"};
  EXPECT_TRUE(service.available());
  EXPECT_EQ(service.ownUsername(), "me");
  EXPECT_EQ(service.ownAccountId(), "00aa");

  int heard = 0;
  auto listening = service.listen([&] { ++heard; });
  Buddy ana;
  ana.username = "ana";
  ana.id = "11bb";
  ana.key = keyOf(2);
  ana.name = "Ana";
  buddies.put(ana);
  buddies.save();
  EXPECT_EQ(heard, 1);
  ASSERT_EQ(service.friends().size(), 1u);
  const auto shown = service.friends()[0];
  EXPECT_EQ(shown.displayName, "Ana");
  EXPECT_EQ(shown.standing, "yes");
  EXPECT_EQ(service.safetyNumber(shown)->size(), 60u);

  base::runUntilDone(service.block(shown));
  EXPECT_TRUE(service.friends().empty());
  ASSERT_EQ(service.blocked().size(), 1u);
  base::runUntilDone(service.unblock(service.blocked()[0]));
  EXPECT_TRUE(service.known().empty());

  auto gone = service.accept(shown);
  EXPECT_THROW(base::runUntilDone(gone), zelko::Failure);
}

}  // namespace
}  // namespace doviridaz
