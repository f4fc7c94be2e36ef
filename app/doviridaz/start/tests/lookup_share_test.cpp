#include <gtest/gtest.h>

#include "app/doviridaz/start/name_watching.h"

namespace doviridaz {
namespace {

TEST(LookupShare, PlaceAmongTheSortedDeviceIds) {
  struct Case {
    std::string device;
    std::vector<std::string> ids;
    std::pair<int, int> share;
  };
  const std::vector<Case> cases = {
      {"b", {"c", "a"}, {1, 3}}, {"c", {"b", "a"}, {2, 3}},
      {"a", {"c", "b"}, {0, 3}}, {"b", {"", "a", ""}, {1, 2}},   // empty ids do not count
      {"b", {"b", "a"}, {1, 2}},                                 // this device listed among them too
      {"solo", {}, {0, 1}},      {"", {"c", "a", "b"}, {0, 1}},  // this device is not known
  };
  for (const auto& c : cases)
    EXPECT_EQ(lookupShare(c.device, c.ids), c.share) << c.device;
}

}  // namespace
}  // namespace doviridaz
