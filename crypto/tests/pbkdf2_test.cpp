#include "crypto/pbkdf2.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "crypto/tests/vectors.h"

namespace crypto {
namespace {

using testing::caseName;
using testing::unhexed;

TEST(Pbkdf2, Wycheproof) {
  base::Json file = testing::wycheproof("pbkdf2_hmacsha256_test.json");
  int run = 0;
  for (const auto& group : file["testGroups"]) {
    for (const auto& test : group["tests"]) {
      ++run;
      base::Bytes out = pbkdf2(Pbkdf2Digest::sha256, unhexed(test["password"]), unhexed(test["salt"]),
                               test["iterationCount"].get<std::uint32_t>(), test["dkLen"].get<std::size_t>());
      EXPECT_EQ(out == unhexed(test["dk"]), test["result"] == "valid") << caseName(test);
    }
  }
  EXPECT_EQ(run, 60);
}

TEST(Pbkdf2, ParametersOutOfRangeAreRefused) {
  EXPECT_THROW(pbkdf2(Pbkdf2Digest::sha256, base::bytesOf("p"), base::bytesOf("s"), 0, 32),
               std::invalid_argument);
  EXPECT_EQ(pbkdf2(Pbkdf2Digest::sha512, {}, {}, 1, 64).size(), 64u);
}

}  // namespace
}  // namespace crypto
