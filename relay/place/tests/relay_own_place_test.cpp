#include "relay/place/relay_own_place.h"

#include <gtest/gtest.h>

namespace relay {
namespace {

TEST(RelayOwnPlace, JsonKeepsItsKeyOrder) {
  RelayOwnPlace place{"Zürich", 47.37, 8.54};
  EXPECT_EQ(base::compact(place.toJson()), R"({"city":"Zürich","lat":47.37,"lon":8.54})");
}

}  // namespace
}  // namespace relay
