// Secrets go back to the heap wiped, on the ways out that a failure takes as well as on success.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/net/sealing/forward_secrecy.h"
#include "app/net/sealing/fs_worker.h"
#include "app/net/sealing/ml_kem768.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/prekey.h"
#include "app/net/sealing/tests/freed_memory.h"

namespace net {
namespace {

using base::Bytes;
using testing::FreedMemoryWatch;

Bytes pattern(std::size_t size, int salt) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<std::uint8_t>(i * 37 + salt);
  return out;
}

TEST(Wiping, AnMlKemSeedIsWipedWhenGenerationFailsHalfWay) {
  const Bytes seed = pattern(64, 11);
  // A random source that fills its buffer and then fails.
  const MlKem768 kem(nullptr, [&](std::span<std::uint8_t> out) {
    std::copy(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(out.size()), out.begin());
    throw std::runtime_error("the generator broke down");
  });
  FreedMemoryWatch watch(seed);
  EXPECT_THROW(kem.generate(), std::runtime_error);
  EXPECT_EQ(watch.stop(), 0);
}

TEST(Wiping, AnUnwrapThatThrowsWipesTheAgreement) {
  const MlKem768 kem(nullptr);
  const NetKeys prekey = NetKeys::generate();
  const MlKemKeyPair pair = kem.keyPairFromSeed(pattern(64, 5));
  FsBundle bundle;
  bundle.device = std::string(32, 'a');
  bundle.prekeyId = "0badcafe";
  bundle.key = prekey.publicKey();
  bundle.q = pair.ek;
  const Bytes pairKey(32, 0x5a);
  const Bytes body = ForwardSecrecy::seal(base::bytesOf("hello"), std::string(32, '1'), pairKey, true,
                                          {bundle}, std::string(32, '2'), kem);

  FsOpenJob job;
  job.scalar = prekey.scalar();
  job.ownDevice = bundle.device;
  job.fromId = std::string(32, '1');
  job.toId = std::string(32, '2');
  job.pairKey = pairKey;
  job.body = body;
  job.at = 3 + 33;
  job.headLength = 3 + 33 + 1168;
  job.dk = pair.dk;
  ASSERT_EQ(ForwardSecrecy::unwrap(job, kem), base::bytesOf("hello"));

  // A decapsulation key whose H(ek) does not fit throws after the P-256 agreement is made.
  (*job.dk)[2400 - 64] ^= 1;
  const Bytes shared = *NetCrypto::agree(prekey, base::ByteView(body).subspan(3, 33));
  FreedMemoryWatch watch(shared);
  EXPECT_FALSE(ForwardSecrecy::unwrap(job, kem));
  EXPECT_EQ(watch.stop(), 0);
}

TEST(Wiping, PrekeyJsonLeavesNoCopyOfTheScalarText) {
  const NetKeys keys = NetKeys::generate();
  const std::string scalarHex = NetCrypto::hex(keys.scalar());
  const Prekey prekey("0badcafe", keys, 1'790'000'000'000, pattern(64, 3));
  const base::Json json = prekey.toJson();
  ASSERT_EQ(json["s"], scalarHex);

  const Bytes scalarText = base::bytesOf(scalarHex);
  FreedMemoryWatch watch(scalarText);
  std::optional<Prekey> read = Prekey::fromJson(json);
  base::Json again = prekey.toJson();
  EXPECT_EQ(watch.stop(), 0);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->keys().scalar(), keys.scalar());
  EXPECT_EQ(again, json);
}

}  // namespace
}  // namespace net
