#include "app/desktop/start/desk_peer.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

TEST(DeskPeer, OnlyWholeHostAndPortItemsCount) {
  EXPECT_EQ(peersFrom("a:1,[::1]:5000,b,c:0,d:70000"), (std::vector<Peer>{{"a", 1}, {"::1", 5000}}));
  EXPECT_EQ(peersFrom(""), std::vector<Peer>{});
  const std::pair<const char*, std::optional<Peer>> cases[] = {
      {"phone.local:65535", Peer{"phone.local", 65535}},
      {" 10.0.0.2:8443 ", Peer{"10.0.0.2", 8443}},
      {":80", std::nullopt},
      {"host:", std::nullopt},
      {"host:8x", std::nullopt},
      {"host:-1", std::nullopt},
      {"fe80::1:22", Peer{"fe80::1", 22}}};
  for (const auto& [text, peer] : cases)
    EXPECT_EQ(Peer::parse(text), peer) << text;
}

}  // namespace
}  // namespace desktop
