#include <gtest/gtest.h>

#include "app/net/switchboard/required_version.h"
#include "base/main_loop.h"

namespace net {
namespace {

TEST(RequiredVersion, ComparesNumbersAsNumbers) {
  EXPECT_TRUE(RequiredVersion::older("0.13.46", "0.13.100"));
  EXPECT_FALSE(RequiredVersion::older("0.13.46", "0.13.46"));
  EXPECT_FALSE(RequiredVersion::older("0.02.0", "0.2.0"));
  EXPECT_TRUE(RequiredVersion::older("0.9.99", "1.0.0"));
  for (const char* bad : {"1.2", "v1.2.3", "1.2.3-rc", "1..3", "", "1.2.3.4", " 1.2.3"})
    EXPECT_FALSE(RequiredVersion::isVersion(bad)) << bad;
}

TEST(RequiredVersion, OnlyASelfConsistentManifestRequiresAnything) {
  RequiredVersion v;
  int changes = 0;
  auto sub = v.changes().listen([&](const std::optional<std::string>&) { ++changes; });
  v.heard("0.13.47", "0.14.0");
  EXPECT_TRUE(v.behind());
  v.heard("0.13.46", "0.14.0");
  EXPECT_FALSE(v.behind());  // equal is not behind
  v.heard("0.13.50", "0.13.49");
  EXPECT_FALSE(v.minimum());
  v.heard("0.13.47", std::nullopt);
  v.heard("1.2", "2.0.0");
  EXPECT_FALSE(v.minimum());
  v.heard("0.13.47", "0.14.0");
  v.heard(std::nullopt, std::nullopt);
  EXPECT_FALSE(v.behind());
  base::drain();
  EXPECT_EQ(changes, 5);
}

}  // namespace
}  // namespace net
