#include "app/net/relay_carrier/hub_pass.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "base/main_loop.h"

namespace net {
namespace {

TEST(HubPass, SaltRule) {
  const std::pair<base::Json, bool> cases[] = {
      {"ab12", true},
      {"z", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"Ab12", false},
      {"a-b", false},
      {"", false},
      {1234, false},
  };
  for (const auto& [value, ok] : cases)
    EXPECT_EQ(HubPass::saltOk(value), ok) << value.dump();
}

TEST(HubPass, KeyIsPbkdf2OverTheLabelledSalt) {
  // Computed independently with OpenSSL's own PBKDF2.
  const std::string salt = "zelko-hub pass v1 relay1";
  unsigned char expected[32];
  ASSERT_EQ(PKCS5_PBKDF2_HMAC("open sesame", 11, reinterpret_cast<const unsigned char*>(salt.data()),
                              static_cast<int>(salt.size()), 20000, EVP_sha256(), 32, expected),
            1);
  EXPECT_EQ(HubPass::keyNow("open sesame", "relay1"), base::Bytes(expected, expected + 32));
}

TEST(HubPass, ProofBindsChallengeAndAccount) {
  const base::Bytes key(32, 7), challenge(32, 1);
  const std::string a(32, 'a'), b(32, 'b');
  const std::string proofA = HubPass::proof(key, challenge, a);
  EXPECT_EQ(proofA.size(), 64u);
  EXPECT_NE(proofA, HubPass::proof(key, challenge, b));
  EXPECT_NE(proofA, HubPass::proof(key, base::Bytes(32, 2), a));
  EXPECT_THROW(HubPass::proof(key, challenge, "abc"), std::invalid_argument);
}

TEST(HubPass, KeepsTheLastFourAskedAndSharesRunningComputations) {
  auto first = HubPass::keyOf("p", "s1");
  auto same = HubPass::keyOf("p", "s1");
  EXPECT_EQ(first.state(), same.state());
  for (const char* salt : {"s2", "s3", "s4"})
    HubPass::keyOf("p", salt);
  EXPECT_EQ(HubPass::cached(), 4u);
  // Asking again for s1 makes it the newest, so s2 is the one a fifth salt pushes out.
  EXPECT_EQ(HubPass::keyOf("p", "s1").state(), first.state());
  HubPass::keyOf("p", "s5");
  EXPECT_EQ(HubPass::keyOf("p", "s1").state(), first.state());
  auto s2 = HubPass::keyOf("p", "s2");
  EXPECT_NE(s2.state(), first.state());
  EXPECT_EQ(base::runUntilDone(first, std::chrono::seconds(30)), HubPass::keyNow("p", "s1"));
  base::runUntilDone(s2, std::chrono::seconds(30));
}

}  // namespace
}  // namespace net
