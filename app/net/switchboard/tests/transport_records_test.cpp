#include <gtest/gtest.h>

#include "app/net/switchboard/transport_records.h"

namespace net {
namespace {

TEST(TransportRecords, TextForms) {
  Delivery d{"ab12", std::nullopt, std::nullopt, false, {"no route reaches them now"}};
  EXPECT_EQ(d.toString(), "Delivery(ab12 not sent: no route reaches them now)");
  d.reasons = {"hub: down", "p2p: no link"};
  EXPECT_EQ(d.toString(), "Delivery(ab12 not sent: hub: down; p2p: no link)");
  d.via = "hub";
  d.handed = Handed::held;
  EXPECT_EQ(d.toString(), "Delivery(ab12 via hub, held)");
  d.acked = true;
  EXPECT_EQ(d.toString(), "Delivery(ab12 via hub, acked)");
  d.acked = false;
  d.handed = Handed::passed;
  EXPECT_EQ(d.toString(), "Delivery(ab12 via hub)");

  Peer p{"0123456789abcdef0123456789abcdef", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(p.toString(), "Peer(012345)");
  p.name = "Ann";
  EXPECT_EQ(p.toString(), "Peer(012345 Ann)");

  EXPECT_EQ((RouteUse{"hub", "p2p", 5, 9}.last()), 9);
  EXPECT_EQ((RouteUse{"hub", std::nullopt, 5, std::nullopt}.last()), 5);
}

}  // namespace
}  // namespace net
