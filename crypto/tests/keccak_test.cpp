#include "crypto/keccak.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "base/bytes.h"
#include "base/failure.h"

namespace crypto {
namespace {

using base::Bytes;

struct Function {
  const char* name;
  std::size_t rate;
  std::uint8_t domain;
  const EVP_MD* (*evp)();
  bool extendable;
};

const Function kSha3_256{"SHA3-256", Keccak::kSha3_256Rate, Keccak::kSha3Domain, EVP_sha3_256, false};
const Function kSha3_512{"SHA3-512", Keccak::kSha3_512Rate, Keccak::kSha3Domain, EVP_sha3_512, false};
const Function kShake128{"SHAKE128", Keccak::kShake128Rate, Keccak::kShakeDomain, EVP_shake128, true};
const Function kShake256{"SHAKE256", Keccak::kShake256Rate, Keccak::kShakeDomain, EVP_shake256, true};

Bytes sponge(const Function& f, const Bytes& input, std::size_t n) {
  Keccak k(f.rate, f.domain);
  k.absorb(input);
  return k.read(n);
}

Bytes openssl(const Function& f, const Bytes& input, std::size_t n) {
  Bytes out(n);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EXPECT_EQ(EVP_DigestInit_ex(ctx, f.evp(), nullptr), 1);
  EXPECT_EQ(EVP_DigestUpdate(ctx, input.data(), input.size()), 1);
  if (f.extendable) {
    EXPECT_EQ(EVP_DigestFinalXOF(ctx, out.data(), n), 1);
  } else {
    unsigned int len = 0;
    EXPECT_EQ(EVP_DigestFinal_ex(ctx, out.data(), &len), 1);
    EXPECT_EQ(len, n);
  }
  EVP_MD_CTX_free(ctx);
  return out;
}

// Published FIPS 202 examples: the empty message and 200 bytes of 0xA3 (outputs cut to their first bytes).
TEST(Keccak, PublishedExamples) {
  const Bytes empty;
  const Bytes a3(200, 0xA3);
  struct Case {
    const Function& f;
    const Bytes& input;
    const char* hex;
  };
  const Case cases[] = {
      {kSha3_256, empty, "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
      {kSha3_512, empty,
       "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
       "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
      {kShake128, empty, "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"},
      {kShake256, empty,
       "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762f"
       "d75dc4ddd8c0f200cb05019d67b592f6fc821c49479ab48640292eacb3b7c4be"},
      {kSha3_256, a3, "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
      {kShake128, a3, "131ab8d2b594946b9c81333f9bb6e0ce75c3b93104fa3469d3917457385da037"},
      {kShake256, a3, "cd8a920ed141aa0407a22d59288652e9d9f1a7ee0c1e7c1ca699424da84a904d"},
  };
  for (const Case& c : cases) {
    const std::string expected = c.hex;
    EXPECT_EQ(base::toHex(sponge(c.f, c.input, expected.size() / 2)), expected)
        << c.f.name << " of " << c.input.size() << " bytes";
  }
  EXPECT_EQ(base::toHex(Keccak::sha3_256Of(a3)),
            "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787");
}

// Every input length around the rate boundaries, fed in uneven pieces, against OpenSSL's implementation.
TEST(Keccak, MatchesOpenSslAcrossBlockBoundaries) {
  for (const Function* f : {&kSha3_256, &kSha3_512, &kShake128, &kShake256}) {
    const std::size_t outLen =
        f->extendable ? 3 * f->rate + 7 : static_cast<std::size_t>(EVP_MD_size(f->evp()));
    for (std::size_t len = 0; len <= 2 * f->rate + 2; ++len) {
      Bytes input(len);
      for (std::size_t i = 0; i < len; ++i)
        input[i] = static_cast<std::uint8_t>(i * 31 + len);
      Keccak k(f->rate, f->domain);
      std::size_t at = 0;
      for (std::size_t piece = 1; at < len; piece = piece * 3 % 17 + 1) {
        const std::size_t n = std::min(piece, len - at);
        if (n == 1) {
          k.absorbByte(input[at]);
        } else {
          k.absorb(base::ByteView(input).subspan(at, n));
        }
        at += n;
      }
      Bytes out = k.read(5);
      const Bytes rest = k.read(outLen - 5);
      out.insert(out.end(), rest.begin(), rest.end());
      ASSERT_EQ(base::toHex(out), base::toHex(openssl(*f, input, outLen)))
          << f->name << " of " << len << " bytes";
    }
  }
}

TEST(Keccak, ReadsContinueOneStreamAndInputAfterReadingIsRefused) {
  Keccak whole = Keccak::shake128();
  whole.absorb(base::bytesOf("abc"));
  const Bytes once = whole.read(32);

  Keccak parts = Keccak::shake128();
  parts.absorb(base::bytesOf("abc"));
  Bytes twice = parts.read(16);
  const Bytes second = parts.read(16);
  twice.insert(twice.end(), second.begin(), second.end());
  EXPECT_EQ(twice, once);

  try {
    parts.absorb(base::bytesOf("d"));
    FAIL() << "absorbing after a read was accepted";
  } catch (const zelko::Failure& e) {
    EXPECT_STREQ(e.sentence(), "a Keccak sponge takes nothing in once read");
  }
  EXPECT_THROW(parts.absorbByte(1), zelko::Failure);
}

}  // namespace
}  // namespace crypto
