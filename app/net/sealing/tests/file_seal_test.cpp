#include "app/net/sealing/file_seal.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/net/sealing/file_sealer.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/seal_labels.h"

namespace net {
namespace {

constexpr std::int64_t kChunk = FileSeal::chunkSize;
const std::string kBlob = "00112233445566778899aabbccddeeff";

base::Bytes pattern(std::size_t size, int salt = 0) {
  base::Bytes out(size);
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<std::uint8_t>(i * 31 + i / 7 + salt);
  return out;
}

// A reader's request, from the sealer's record of the file; chunks 0 reads to the file's end.
OpenRun openRunOf(const FileSealer& sealer, const base::Bytes& sealed, std::int64_t first = 0,
                  std::int64_t chunks = 0) {
  return OpenRun{
      sealer.key(), sealer.noncePrefix(), sealer.blobId(), sealer.fileLength(), first, sealed, kChunk,
      chunks};
}

// AES-256-GCM straight from OpenSSL, for the layout a peer reads.
base::Bytes gcmSeal(base::ByteView key, base::ByteView nonce, base::ByteView aad, base::ByteView plain) {
  base::Bytes out(plain.size() + 16);
  int n = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex2(ctx, EVP_aes_256_gcm(), key.data(), nonce.data(), nullptr);
  EVP_EncryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aad.size()));
  EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + plain.size(), &n);
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out.data() + plain.size());
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

TEST(FileSeal, SizesAndWholeFiles) {
  struct Case {
    std::int64_t length, sealedSize, chunks;
  };
  for (const Case& c :
       {Case{0, 16, 1}, Case{1, 17, 1}, Case{kChunk, 262160, 1}, Case{kChunk + 1, 262177, 2}}) {
    EXPECT_EQ(FileSeal::sealedSize(c.length), c.sealedSize) << c.length;
    FileSealer sealer(kBlob, c.length);
    base::Bytes plain = pattern(static_cast<std::size_t>(c.length));
    base::Bytes sealed = sealer.sealRun({0, plain});
    ASSERT_EQ(static_cast<std::int64_t>(sealed.size()), c.sealedSize) << c.length;
    EXPECT_EQ(FileSeal::openRun(openRunOf(sealer, sealed)), plain) << c.length;
    FileSeal::Walk walk = FileSeal::runChunks(sealed.size(), 0, c.length, kChunk, true);
    ASSERT_EQ(static_cast<std::int64_t>(walk.chunks.size()), c.chunks);
    EXPECT_EQ(FileSeal::chunkCount(c.length, kChunk), c.chunks);
    EXPECT_TRUE(walk.chunks.back().last);
  }
  EXPECT_EQ(FileSeal::sealedSize(-5), 16);
  EXPECT_EQ(FileSeal::plainLength(1, kChunk + 1, kChunk), 1);
  EXPECT_EQ(FileSeal::sealedOffset(3, kChunk), 3 * (kChunk + 16));
  // An empty file's one chunk is the last.
  FileSealer sealer(kBlob, 0);
  base::Bytes empty = sealer.sealRun({0, {}});
  EXPECT_TRUE(FileSeal::openChunk(sealer.key(), sealer.noncePrefix(), kBlob, 0, true, empty));
  EXPECT_FALSE(FileSeal::openChunk(sealer.key(), sealer.noncePrefix(), kBlob, 0, false, empty));
}

// The bytes a peer reads stay as they were: the nonce is the prefix and the index, the associated data the
// label, the blob id, the index and the last flag, and a chunk is its ciphertext and tag.
TEST(FileSeal, ChunksKeepTheLayoutPeersRead) {
  const std::int64_t length = kChunk + 100;
  const base::Bytes plain = pattern(static_cast<std::size_t>(length));
  FileSealer sealer(kBlob, length);
  ASSERT_EQ(sealer.key().size(), 32u);
  ASSERT_EQ(sealer.noncePrefix().size(), 8u);
  const base::Bytes sealed = sealer.sealRun({0, plain});
  base::Bytes expected;
  for (std::uint8_t index : {0, 1}) {
    const base::Bytes nonce = base::concat({sealer.noncePrefix(), base::Bytes{0, 0, 0, index}});
    const base::Bytes aad =
        base::concat({base::bytesOf(labels::fileChunk), NetCrypto::unhex(kBlob),
                      base::Bytes{0, 0, 0, index, static_cast<std::uint8_t>(index == 1)}});
    const base::ByteView chunk = base::ByteView(plain).subspan(index * kChunk, index == 0 ? kChunk : 100);
    const base::Bytes part = gcmSeal(sealer.key(), nonce, aad, chunk);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(sealed, expected);
  EXPECT_EQ(FileSeal::chunkNonce(sealer.noncePrefix(), 1),
            base::concat({sealer.noncePrefix(), base::Bytes{0, 0, 0, 1}}));
}

// Nonce reuse cannot happen: each file gets its own key and prefix, and one sealer never seals a chunk
// index over two different contents.
TEST(FileSeal, NoKeyAndNonceSealsTwoContents) {
  FileSealer first(kBlob, 100), second(kBlob, 100);
  EXPECT_NE(first.key(), second.key());
  EXPECT_NE(first.noncePrefix(), second.noncePrefix());

  const base::Bytes sealed = first.sealRun({0, pattern(100)});
  EXPECT_EQ(first.sealRun({0, pattern(100)}), sealed) << "the same bytes again, as a resumed upload sends";
  try {
    first.sealRun({0, pattern(100, 1)});
    ADD_FAILURE() << "sealed other bytes under chunk 0's nonce";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "chunk 0 was sealed with other bytes");
  }
  EXPECT_EQ(FileSeal::openRun(openRunOf(first, sealed)), pattern(100));

  // Several workers sealing the same chunk with different bytes: exactly one content gets out.
  const std::int64_t length = 3 * kChunk;
  FileSealer shared(kBlob, length);
  std::vector<std::thread> workers;
  std::atomic<int> sealedCount{0}, refused{0};
  for (int salt = 0; salt < 4; ++salt) {
    workers.emplace_back([&, salt] {
      try {
        shared.sealRun({1, pattern(static_cast<std::size_t>(kChunk), salt)});
        ++sealedCount;
      } catch (const std::invalid_argument&) {
        ++refused;
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  EXPECT_EQ(sealedCount, 1);
  EXPECT_EQ(refused, 3);

  EXPECT_THROW(FileSealer("not hex", 10), std::invalid_argument);
  EXPECT_THROW(FileSealer(kBlob, -1), std::invalid_argument);
}

TEST(FileSeal, RunsOpenOnTheirOwnAndRefuseMovedChunks) {
  const std::int64_t length = 6 * kChunk + 1000;
  base::Bytes plain = pattern(static_cast<std::size_t>(length));
  FileSealer sealer(kBlob, length);
  base::Bytes sealed = sealer.sealRun({0, plain});

  // Chunks 3 to 5, fetched from their sealed offsets, open alone.
  auto sealedFrom = [&](std::int64_t i) { return sealed.begin() + FileSeal::sealedOffset(i, kChunk); };
  base::Bytes middle(sealedFrom(3), sealedFrom(6));
  EXPECT_EQ(FileSeal::openRun(openRunOf(sealer, middle, 3, 3)),
            base::Bytes(plain.begin() + 3 * kChunk, plain.begin() + 6 * kChunk));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, middle, 2, 3))) << "wrong position";

  // Sealing the same run alone gives the same bytes.
  base::Bytes run(plain.begin() + 3 * kChunk, plain.begin() + 6 * kChunk);
  EXPECT_EQ(sealer.sealRun({3, run}), middle);

  base::Bytes swapped = sealed;
  std::swap_ranges(swapped.begin() + FileSeal::sealedOffset(1, kChunk),
                   swapped.begin() + FileSeal::sealedOffset(2, kChunk),
                   swapped.begin() + FileSeal::sealedOffset(2, kChunk));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, swapped)));

  // The file's last chunk shown as a middle one: a longer file claimed around the same bytes.
  base::Bytes tail(sealedFrom(6), sealed.end());
  EXPECT_TRUE(FileSeal::openRun(openRunOf(sealer, tail, 6)));
  OpenRun longer = openRunOf(sealer, tail, 6);
  longer.fileLength = 7 * kChunk + 1000;
  EXPECT_FALSE(FileSeal::openRun(longer));

  base::Bytes damaged = sealed;
  damaged[damaged.size() / 2] ^= 1;
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, damaged)));
  OpenRun otherBlob = openRunOf(sealer, sealed);
  otherBlob.blobId = "ff112233445566778899aabbccddeeff";
  EXPECT_FALSE(FileSeal::openRun(otherBlob));
  OpenRun noChunks = openRunOf(sealer, sealed);
  noChunks.chunkSize = 0;
  EXPECT_FALSE(FileSeal::openRun(noChunks));
}

// A server that answers with nothing, or with fewer chunks than were asked for, must not yield a shorter
// file that passes for whole.
TEST(FileSeal, EmptyAndTruncatedAnswersDoNotOpen) {
  const std::int64_t length = 6 * kChunk + 1000;
  base::Bytes plain = pattern(static_cast<std::size_t>(length));
  FileSealer sealer(kBlob, length);
  base::Bytes sealed = sealer.sealRun({0, plain});
  auto sealedFrom = [&](std::int64_t i) { return sealed.begin() + FileSeal::sealedOffset(i, kChunk); };

  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, {})));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, {}, 3, 2)));
  FileSealer emptyFile(kBlob, 0);
  EXPECT_FALSE(FileSeal::openRun(openRunOf(emptyFile, {})));
  EXPECT_EQ(FileSeal::openRun(openRunOf(emptyFile, emptyFile.sealRun({0, {}}))), base::Bytes{});

  // Cut inside a chunk, or on a chunk boundary before the end that was asked for.
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, base::Bytes(sealed.begin(), sealed.end() - 1))));
  const base::Bytes firstThree(sealed.begin(), sealedFrom(3));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, firstThree)));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, firstThree, 0, 4)));
  EXPECT_EQ(FileSeal::openRun(openRunOf(sealer, firstThree, 0, 3)),
            base::Bytes(plain.begin(), plain.begin() + 3 * kChunk));
  EXPECT_FALSE(FileSeal::openRun(openRunOf(sealer, firstThree, 0, -1)));
}

TEST(FileSeal, RunsThatDoNotFitAreRefused) {
  const std::int64_t length = 2 * kChunk + 10;
  FileSealer sealer(kBlob, length);
  try {
    sealer.sealRun({0, pattern(kChunk + 5)});
    ADD_FAILURE() << "sealed a run that ends inside chunk 1";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "chunk 1 is short");
  }
  // Bytes beyond the file's last chunk would be sealed under an index the file does not have.
  FileSealer small(kBlob, 10);
  EXPECT_THROW(small.sealRun({0, pattern(20)}), std::invalid_argument);
  EXPECT_THROW(small.sealRun({1, pattern(10)}), std::invalid_argument);
  EXPECT_THROW(small.sealRun({-1, pattern(10)}), std::invalid_argument);
  base::Bytes sealed = small.sealRun({0, pattern(10)});
  sealed.resize(sealed.size() + 20);
  EXPECT_FALSE(FileSeal::openRun(openRunOf(small, sealed)));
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
