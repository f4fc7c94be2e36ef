#include "app/doviridaz/people/buddy_peers.h"

#include <gtest/gtest.h>

#include "base/bytes.h"

namespace doviridaz {
namespace {

Buddy personOf(const net::NetKeys& keys, const std::string& name, const std::string& state) {
  Buddy b;
  b.username = name;
  b.id = keys.id();
  b.key = base::toBase64(keys.publicKey());
  b.state = state;
  return b;
}

TEST(BuddyPeers, BothSidesSealWithOnePairKeyAndAKeyOfSomeoneElseIsNoPeer) {
  const auto ann = net::NetKeys::generate();
  const auto bob = net::NetKeys::generate();
  const auto eve = net::NetKeys::generate();
  Buddy forged = personOf(eve, "eve", "yes");
  forged.id = ann.id();  // Eve's key under Ann's id
  const auto atAnn = buddyPeers({personOf(bob, "bob", "asked"), forged, personOf(eve, "cat", "blocked")}, ann);
  const auto atBob = buddyPeers({personOf(ann, "ann", "invited")}, bob);
  ASSERT_EQ(atAnn.size(), 1u);
  ASSERT_EQ(atBob.size(), 1u);
  EXPECT_EQ(atAnn[0].address, "@bob");
  EXPECT_EQ(atAnn[0].id, bob.id());
  EXPECT_EQ(atAnn[0].key, atBob[0].key);
  EXPECT_EQ(buddyFriends({personOf(bob, "bob", "yes"), forged}, {bob.id(), ann.id()}),
            (std::set<std::string>{bob.id()}));
}

}  // namespace
}  // namespace doviridaz
