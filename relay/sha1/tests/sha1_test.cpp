#include "relay/sha1/sha1.h"

#include <gtest/gtest.h>

namespace relay {
namespace {

TEST(Sha1, KnownDigests) {
  EXPECT_EQ(base::toHex(sha1(base::bytesOf("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(base::toHex(sha1(base::bytesOf(""))), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(base::toHex(sha1(base::bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(Sha1, HmacOfRfc2202) {
  struct Case {
    base::Bytes key;
    base::Bytes message;
    std::string mac;
  };
  const Case cases[] = {
      {base::Bytes(20, 0x0b), base::bytesOf("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {base::bytesOf("Jefe"), base::bytesOf("what do ya want for nothing?"),
       "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {base::Bytes(80, 0xaa), base::bytesOf("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::toHex(hmacSha1(c.key, c.message)), c.mac);
}

}  // namespace
}  // namespace relay
