#include "app/net/sealing/ml_kem768.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/net/sealing/ml_kem_native.h"
#include "base/bytes.h"
#include "base/failure.h"
#include "base/json.h"

namespace net {
namespace {

using base::Bytes;

struct Vector {
  int id = 0;
  std::string comment;
  bool valid = false;
  Bytes seed, ek, dk, c, k;
};

std::vector<Vector> loadVectors(const std::string& file) {
  std::ifstream in(std::string(ZELKO_VECTORS_DIR) + "/wycheproof/" + file);
  std::stringstream text;
  text << in.rdbuf();
  const auto json = base::parseJson(text.str());
  EXPECT_TRUE(json.has_value()) << file;
  std::vector<Vector> out;
  if (!json) return out;
  for (const auto& group : (*json)["testGroups"]) {
    for (const auto& t : group["tests"]) {
      Vector v;
      v.id = t["tcId"].get<int>();
      v.comment = base::readString(t, "comment");
      v.valid = base::readString(t, "result") == "valid";
      for (auto [key, field] :
           {std::pair{"seed", &v.seed}, {"ek", &v.ek}, {"dk", &v.dk}, {"c", &v.c}, {"K", &v.k}}) {
        *field = base::fromHex(base::readString(t, key)).value_or(Bytes{});
      }
      out.push_back(std::move(v));
    }
  }
  return out;
}

// The native library this build made, opened by path as the app opens it beside its executable.
MlKemNative& built() {
  static MlKemNative native({ZELKO_P2P_LIBRARY});
  return native;
}

// Hands out a fixed stream of bytes, so that encapsulations can be compared across paths.
MlKem768::Random countingRandom(std::uint8_t start) {
  return [next = start](std::span<std::uint8_t> out) mutable {
    for (auto& b : out)
      b = next++;
  };
}

std::string failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const zelko::Failure& e) {
    return e.sentence();
  }
  return "(no failure)";
}

Bytes shake256(const Bytes& input, std::size_t n) {
  Bytes out(n);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_shake256(), nullptr);
  EVP_DigestUpdate(ctx, input.data(), input.size());
  EVP_DigestFinalXOF(ctx, out.data(), n);
  EVP_MD_CTX_free(ctx);
  return out;
}

class MlKem768Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(built().available()) << "native library not found at " << ZELKO_P2P_LIBRARY;
  }

  MlKem768 app_{nullptr, countingRandom(1)};
  MlKem768 native_{&built(), countingRandom(1)};
};

TEST_F(MlKem768Test, KeyGenerationVectorsOnBothPaths) {
  const auto vectors = loadVectors("mlkem_768_keygen_seed_test.json");
  ASSERT_EQ(vectors.size(), 100u);
  for (const auto& v : vectors) {
    SCOPED_TRACE("tcId " + std::to_string(v.id));
    const MlKemKeyPair pair = app_.keyPairFromSeed(v.seed);
    EXPECT_EQ(pair.ek, v.ek);
    EXPECT_EQ(pair.dk, v.dk);

    Bytes ek(1184), dk(2400);
    ASSERT_EQ(built().keypair(v.seed, ek, dk), 0);
    EXPECT_EQ(ek, v.ek);
    EXPECT_EQ(dk, v.dk);
  }
}

TEST_F(MlKem768Test, DecapsulationVectorsOnBothPathsAndMalformedOnesRefused) {
  const auto vectors = loadVectors("mlkem_768_test.json");
  int valid = 0, refused = 0;
  for (const auto& v : vectors) {
    SCOPED_TRACE("tcId " + std::to_string(v.id) + " " + v.comment);
    if (v.valid) {
      ++valid;
      const MlKemKeyPair pair = app_.keyPairFromSeed(v.seed);
      EXPECT_EQ(pair.ek, v.ek);
      EXPECT_EQ(app_.decapsulate(pair.dk, v.c), v.k);

      Bytes ek(1184), dk(2400), k(32);
      ASSERT_EQ(built().keypair(v.seed, ek, dk), 0);
      EXPECT_EQ(dk, pair.dk);
      ASSERT_EQ(built().decaps(dk, v.c, k), 0);
      EXPECT_EQ(k, v.k);
      continue;
    }
    // Malformed sizes: the app refuses them with its sentence, the binding before the core sees them.
    const Bytes seed = v.seed;
    const Bytes c = v.c;
    EXPECT_NE(failureOf([&] {
                const MlKemKeyPair pair = app_.keyPairFromSeed(seed);
                app_.decapsulate(pair.dk, c);
              }),
              "(no failure)");
    EXPECT_NE(failureOf([&] {
                Bytes ek(1184), dk(2400), k(32);
                built().keypair(seed, ek, dk);
                built().decaps(dk, c, k);
              }),
              "(no failure)");
    ++refused;
  }
  EXPECT_GT(valid, 150);
  EXPECT_EQ(refused, 40);
}

TEST_F(MlKem768Test, BothPathsEncapsulateAlikeAndOpenEachOther) {
  for (std::uint8_t fill : {0, 1, 200}) {
    const Bytes seed(64, fill);
    const MlKemKeyPair pair = app_.keyPairFromSeed(seed);
    EXPECT_EQ(native_.keyPairFromSeed(seed).dk, pair.dk);

    MlKem768 app(nullptr, countingRandom(fill));
    MlKem768 native(&built(), countingRandom(fill));
    const MlKemEncapsulation a = app.encapsulate(pair.ek);
    const MlKemEncapsulation n = native.encapsulate(pair.ek);
    EXPECT_EQ(a.ciphertext, n.ciphertext);
    EXPECT_EQ(a.sharedSecret, n.sharedSecret);
    EXPECT_EQ(native.decapsulate(pair.dk, a.ciphertext), a.sharedSecret);
    EXPECT_EQ(app.decapsulate(pair.dk, n.ciphertext), n.sharedSecret);
  }
  const MlKemGenerated generated = MlKem768(&built()).generate();
  EXPECT_EQ(generated.seed.size(), 64u);
  EXPECT_EQ(app_.keyPairFromSeed(generated.seed).dk, generated.pair.dk);
}

TEST_F(MlKem768Test, ChangedCiphertextGivesTheRejectionSecretOnBothPaths) {
  const MlKemKeyPair pair = app_.keyPairFromSeed(Bytes(64, 9));
  const MlKemEncapsulation sealed = app_.encapsulate(pair.ek);
  const Bytes z(pair.dk.end() - 32, pair.dk.end());
  for (std::size_t at : {std::size_t{0}, std::size_t{959}, std::size_t{1087}}) {
    Bytes changed = sealed.ciphertext;
    changed[at] ^= 0x01;
    const Bytes expected = shake256(base::concat({z, changed}), 32);
    EXPECT_EQ(app_.decapsulate(pair.dk, changed), expected) << "byte " << at;
    EXPECT_EQ(native_.decapsulate(pair.dk, changed), expected) << "byte " << at;
  }
}

TEST_F(MlKem768Test, KeysThatFailTheirChecksAreRefused) {
  const MlKemKeyPair pair = app_.keyPairFromSeed(Bytes(64, 2));

  Bytes firstTooBig = pair.ek;  // first coefficient 3329 = 0xD01
  firstTooBig[0] = 0x01;
  firstTooBig[1] = static_cast<std::uint8_t>((firstTooBig[1] & 0xF0) | 0x0D);
  EXPECT_EQ(failureOf([&] { app_.encapsulate(firstTooBig); }),
            "not an ML-KEM-768 encapsulation key: a coefficient near byte 0 is not below q");
  EXPECT_EQ(failureOf([&] { native_.encapsulate(firstTooBig); }),
            "not an ML-KEM-768 encapsulation key: a coefficient is not below q");

  Bytes laterTooBig = pair.ek;  // second coefficient of the group at byte 300 is 4095
  laterTooBig[301] |= 0xF0;
  laterTooBig[302] = 0xFF;
  EXPECT_EQ(failureOf([&] { app_.encapsulate(laterTooBig); }),
            "not an ML-KEM-768 encapsulation key: a coefficient near byte 300 is not below q");

  Bytes badHash = pair.dk;
  badHash[2400 - 64] ^= 0x80;
  const Bytes c = app_.encapsulate(pair.ek).ciphertext;
  for (MlKem768* kem : {&app_, &native_}) {
    EXPECT_EQ(failureOf([&] { kem->decapsulate(badHash, c); }),
              "not an ML-KEM-768 decapsulation key: its H(ek) is not its encapsulation key's");
  }
}

TEST_F(MlKem768Test, WrongSizesAreRefusedWithTheirSentences) {
  const Bytes ek(1184), dk(2400), c(1088);
  struct Case {
    std::function<void()> call;
    const char* sentence;
  };
  const Case cases[] = {
      {[&] { app_.keyPairFromSeed(Bytes(63)); }, "an ML-KEM-768 seed is 64 bytes, not 63"},
      {[&] { native_.keyPairFromSeed(Bytes(65)); }, "an ML-KEM-768 seed is 64 bytes, not 65"},
      {[&] { app_.encapsulate(Bytes(1183)); }, "an ML-KEM-768 encapsulation key is 1184 bytes, not 1183"},
      {[&] { app_.decapsulate(dk, Bytes(1089)); }, "an ML-KEM-768 ciphertext is 1088 bytes, not 1089"},
      {[&] { app_.decapsulate(Bytes(2399), Bytes(1)); }, "an ML-KEM-768 ciphertext is 1088 bytes, not 1"},
      {[&] { native_.decapsulate(Bytes(2401), c); },
       "an ML-KEM-768 decapsulation key is 2400 bytes, not 2401"},
      {[&] {
         Bytes out(1184), dkOut(2400);
         built().keypair(Bytes(10), out, dkOut);
       },
       "ML-KEM-768 hands the core 64 bytes here, not 10"},
      {[&] {
         Bytes ct(1088), ss(31);
         built().encaps(ek, Bytes(32), ct, ss);
       },
       "ML-KEM-768 hands the core 32 bytes here, not 31"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failureOf(c.call), c.sentence);
}

TEST(MlKemNative, WithoutTheLibraryEverythingRunsInTheApp) {
  MlKemNative missing({"/nonexistent/lib/libzelko_p2p.so"});
  EXPECT_FALSE(missing.available());
  EXPECT_EQ(failureOf([&] {
              Bytes ss(32);
              missing.decaps(Bytes(2400), Bytes(1088), ss);
            }),
            "the core's ML-KEM is not in this build: ask MlKemNative.available first");

  const MlKem768 kem(&missing);
  const MlKemGenerated generated = kem.generate();
  const MlKemEncapsulation sealed = kem.encapsulate(generated.pair.ek);
  EXPECT_EQ(kem.decapsulate(generated.pair.dk, sealed.ciphertext), sealed.sharedSecret);
}

TEST(MlKemNative, LibraryLivesInTheLibFolderBesideTheExecutable) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/corvel/zelko_desktop", "/opt/corvel/lib/libzelko_p2p.so"},
      {"C:\\corvel\\zelko.exe", "C:\\corvel/lib/libzelko_p2p.so"},
      {"zelko_desktop", "/lib/libzelko_p2p.so"},
  };
  for (const auto& [exe, place] : cases) {
    EXPECT_EQ(libraryPlaces(exe), std::vector<std::string>{place}) << exe;
  }
}

}  // namespace
}  // namespace net
