#include "crypto/hmac.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "crypto/tests/vectors.h"

namespace crypto {
namespace {

using testing::caseName;
using testing::unhexed;

TEST(Hmac, HmacWycheproof) {
  base::Json file = testing::wycheproof("hmac_sha256_test.json");
  int run = 0;
  for (const auto& group : file["testGroups"]) {
    const std::size_t tagBytes = group["tagSize"].get<std::size_t>() / 8;
    for (const auto& test : group["tests"]) {
      ++run;
      base::Bytes tag = hmacSha256(unhexed(test["key"]), unhexed(test["msg"]));
      tag.resize(tagBytes);
      EXPECT_EQ(tag == unhexed(test["tag"]), test["result"] == "valid") << caseName(test);
    }
  }
  EXPECT_EQ(run, 174);
}

TEST(Hmac, HkdfWycheproof) {
  base::Json file = testing::wycheproof("hkdf_sha256_test.json");
  int valid = 0, refused = 0;
  for (const auto& group : file["testGroups"]) {
    for (const auto& test : group["tests"]) {
      const std::size_t size = test["size"].get<std::size_t>();
      // The invalid cases ask for more than 255 blocks.
      if (test["result"] != "valid") {
        ++refused;
        EXPECT_THROW(hkdfSha256(unhexed(test["ikm"]), unhexed(test["info"]), unhexed(test["salt"]), size),
                     std::invalid_argument)
            << caseName(test);
        continue;
      }
      ++valid;
      EXPECT_EQ(hkdfSha256(unhexed(test["ikm"]), unhexed(test["info"]), unhexed(test["salt"]), size),
                unhexed(test["okm"]))
          << caseName(test);
    }
  }
  EXPECT_EQ(valid + refused, 86);
  EXPECT_GT(valid, 30);
}

}  // namespace
}  // namespace crypto
