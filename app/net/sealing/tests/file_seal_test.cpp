#include "app/net/sealing/file_seal.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

#include "app/net/sealing/net_crypto.h"

namespace net {
namespace {

constexpr std::int64_t kChunk = FileSeal::chunkSize;
const std::string kBlob = "00112233445566778899aabbccddeeff";

base::Bytes pattern(std::size_t size) {
  base::Bytes out(size);
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
  return out;
}

SealRun sealRunOf(const base::Bytes& plain, std::int64_t fileLength, std::int64_t first = 0) {
  return SealRun{base::Bytes(32, 0x5a), base::Bytes(8, 0xc3), kBlob, fileLength, first, plain, kChunk};
}

OpenRun openRunOf(const base::Bytes& sealed, std::int64_t fileLength, std::int64_t first = 0) {
  return OpenRun{base::Bytes(32, 0x5a), base::Bytes(8, 0xc3), kBlob, fileLength, first, sealed, kChunk};
}

TEST(FileSeal, SizesAndWholeFiles) {
  struct Case {
    std::int64_t length, sealedSize, chunks;
  };
  for (const Case& c :
       {Case{0, 16, 1}, Case{1, 17, 1}, Case{kChunk, 262160, 1}, Case{kChunk + 1, 262177, 2}}) {
    EXPECT_EQ(FileSeal::sealedSize(c.length), c.sealedSize) << c.length;
    base::Bytes plain = pattern(static_cast<std::size_t>(c.length));
    base::Bytes sealed = FileSeal::sealRun(sealRunOf(plain, c.length));
    ASSERT_EQ(static_cast<std::int64_t>(sealed.size()), c.sealedSize) << c.length;
    EXPECT_EQ(FileSeal::openRun(openRunOf(sealed, c.length)), plain) << c.length;
    FileSeal::Walk walk = FileSeal::runChunks(sealed.size(), 0, c.length, kChunk, true);
    ASSERT_EQ(static_cast<std::int64_t>(walk.chunks.size()), c.chunks);
    EXPECT_TRUE(walk.chunks.back().last);
  }
  EXPECT_EQ(FileSeal::sealedSize(-5), 16);
  EXPECT_EQ(FileSeal::plainLength(1, kChunk + 1, kChunk), 1);
  EXPECT_EQ(FileSeal::sealedOffset(3, kChunk), 3 * (kChunk + 16));
  // An empty file's one chunk is the last.
  base::Bytes empty = FileSeal::sealRun(sealRunOf({}, 0));
  EXPECT_TRUE(FileSeal::openChunk(base::Bytes(32, 0x5a), base::Bytes(8, 0xc3), kBlob, 0, true, empty));
  EXPECT_FALSE(FileSeal::openChunk(base::Bytes(32, 0x5a), base::Bytes(8, 0xc3), kBlob, 0, false, empty));
}

TEST(FileSeal, RunsOpenOnTheirOwnAndRefuseMovedChunks) {
  const std::int64_t length = 6 * kChunk + 1000;
  base::Bytes plain = pattern(static_cast<std::size_t>(length));
  base::Bytes sealed = FileSeal::sealRun(sealRunOf(plain, length));

  // Chunks 3 to 5, fetched from their sealed offsets, open alone.
  auto sealedFrom = [&](std::int64_t i) { return sealed.begin() + FileSeal::sealedOffset(i, kChunk); };
  base::Bytes middle(sealedFrom(3), sealedFrom(6));
  EXPECT_EQ(FileSeal::openRun(openRunOf(middle, length, 3)),
            base::Bytes(plain.begin() + 3 * kChunk, plain.begin() + 6 * kChunk));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(middle, length, 2))) << "wrong position";

  // Sealing the same run alone gives the same bytes.
  base::Bytes run(plain.begin() + 3 * kChunk, plain.begin() + 6 * kChunk);
  EXPECT_EQ(FileSeal::sealRun(sealRunOf(run, length, 3)), middle);

  base::Bytes swapped = sealed;
  std::swap_ranges(swapped.begin() + FileSeal::sealedOffset(1, kChunk),
                   swapped.begin() + FileSeal::sealedOffset(2, kChunk),
                   swapped.begin() + FileSeal::sealedOffset(2, kChunk));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(swapped, length)));

  // The file's last chunk shown as a middle one: a longer file claimed around the same bytes.
  base::Bytes tail(sealedFrom(6), sealed.end());
  EXPECT_TRUE(FileSeal::openRun(openRunOf(tail, length, 6)));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(tail, 7 * kChunk + 1000, 6)));

  base::Bytes damaged = sealed;
  damaged[damaged.size() / 2] ^= 1;
  EXPECT_FALSE(FileSeal::openRun(openRunOf(damaged, length)));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(base::Bytes(sealed.begin(), sealed.end() - 1), length)));
  OpenRun otherBlob = openRunOf(sealed, length);
  otherBlob.blobId = "ff112233445566778899aabbccddeeff";
  EXPECT_FALSE(FileSeal::openRun(otherBlob));
  OpenRun noChunks = openRunOf(sealed, length);
  noChunks.chunkSize = 0;
  EXPECT_FALSE(FileSeal::openRun(noChunks));
  EXPECT_EQ(FileSeal::openRun(openRunOf({}, length)), base::Bytes{});
}

TEST(FileSeal, RunsThatDoNotFitAreRefused) {
  const std::int64_t length = 2 * kChunk + 10;
  try {
    FileSeal::sealRun(sealRunOf(pattern(kChunk + 5), length));
    ADD_FAILURE() << "sealed a run that ends inside chunk 1";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "chunk 1 is short");
  }
  // Bytes beyond the file's last chunk would be sealed under an index the file does not have.
  EXPECT_THROW(FileSeal::sealRun(sealRunOf(pattern(20), 10)), std::invalid_argument);
  EXPECT_THROW(FileSeal::sealRun(sealRunOf(pattern(10), 10, 1)), std::invalid_argument);
  base::Bytes sealed = FileSeal::sealRun(sealRunOf(pattern(10), 10));
  sealed.resize(sealed.size() + 20);
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealed, 10)));
}

TEST(FileSeal, FilesSpaceKeysAreNamedDerivations) {
  const std::string circleKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
  base::Bytes secret = NetCrypto::unhex(circleKey);
  auto hmacOf = [&](std::string text) {
    text += '\x01';
    base::Bytes out(32);
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data(), nullptr);
    return out;
  };
  EXPECT_EQ(FileSeal::filesKey(circleKey), hmacOf("zelko-net files key"));
  base::Bytes room = hmacOf("zelko-net files room");
  EXPECT_EQ(FileSeal::filesRoom(circleKey), NetCrypto::hex(base::ByteView(room).first(16)));
  EXPECT_EQ(FileSeal::filesToken(circleKey), NetCrypto::hex(hmacOf("zelko-net files token")));
}

}  // namespace
}  // namespace net
