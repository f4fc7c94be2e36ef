#include "app/net/sealing/account_crypto.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/net/sealing/bip39_words.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/tests/vectors.h"
#include "crypto/rfc6979.h"

namespace net {
namespace {

using testing::caseName;
using testing::unhexed;

base::Bytes fromHex(std::string_view text) {
  return base::fromHex(text).value();
}

std::string joined(const AccountCrypto::Words& words) {
  std::string out;
  for (const std::string& w : words)
    out += (out.empty() ? "" : " ") + w;
  return out;
}

TEST(AccountCrypto, WordListIsTheStandardOne) {
  std::string text;
  for (std::string_view word : bip39::english)
    (text += word) += '\n';
  EXPECT_EQ(NetCrypto::hex(NetCrypto::sha256(base::bytesOf(text))),
            "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
  EXPECT_TRUE(AccountCrypto::isWord("zoo"));
  EXPECT_FALSE(AccountCrypto::isWord("Zoo"));
}

// BIP-39 English vectors; seeds with the empty passphrase.
TEST(AccountCrypto, Bip39Vectors) {
  struct Case {
    std::string entropy, words, seed;
  };
  for (const Case& c : {
           Case{"00000000000000000000000000000000",
                "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                "about",
                "5eb00bbddcf069084889a8ab9155568165f5c453ccb85e70811aaed6f6da5fc19a5ac40b389cd370d086206dec8a"
                "a6c43daea6690"
                "f20ad3d8d48b2d2ce9e38e4"},
           Case{"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
                "legal winner thank year wave sausage worth useful legal winner thank yellow",
                "878386efb78845b3355bd15ea4d39ef97d179cb712b77d5c12b6be415fffeffe5f377ba02bf3f8544ab800b955e5"
                "1fbff09828f68"
                "2052a20faa6addbbddfb096"},
           Case{"9e885d952ad362caeb4efe34a8e91bd2",
                "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic",
                "e2f88a043776c828063d4c3c97173944d32cf847a925b6e40b0b8bd0b4bead3ba734bdda5250d4698b310a71c993"
                "4e1a48e5623"
                "15ce22bf85f89459df0e73a6c"},
           Case{"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
                "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo "
                "vote",
                "e28a37058c7f5112ec9e16a3437cf363a2572d70b6ceb3b6965447623d620f14d06bb321a26b33ec15fcd84a3b5d"
                "dfd5520e230"
                "c924c87aaa0d559749e044fef"},
       }) {
    AccountCrypto::Words words = AccountCrypto::wordsOf(fromHex(c.entropy));
    EXPECT_EQ(joined(words), c.words);
    EXPECT_EQ(AccountCrypto::entropyOf(words), fromHex(c.entropy)) << c.words;
    EXPECT_EQ(NetCrypto::hex(AccountCrypto::seedOf(words)), c.seed) << c.words;
  }
}

TEST(AccountCrypto, WordChecks) {
  AccountCrypto::Words good = AccountCrypto::tidyWords(
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
  ASSERT_TRUE(AccountCrypto::validWords(good));
  for (std::size_t count : {11u, 13u, 25u}) {
    AccountCrypto::Words words(count, "abandon");
    EXPECT_FALSE(AccountCrypto::entropyOf(words)) << count;
  }
  AccountCrypto::Words badChecksum = good;
  badChecksum.back() = "abandon";
  EXPECT_FALSE(AccountCrypto::validWords(badChecksum));
  AccountCrypto::Words unknown = good;
  unknown[3] = "abandoned";
  EXPECT_FALSE(AccountCrypto::validWords(unknown));

  EXPECT_EQ(AccountCrypto::tidyWords("  Abandon,\tABILITY  able \n"),
            (AccountCrypto::Words{"abandon", "ability", "able"}));
  EXPECT_TRUE(AccountCrypto::tidyWords(" , \t").empty());
  EXPECT_EQ(AccountCrypto::tidyWords("zoo\u00a0vote\u3000zoo"), (AccountCrypto::Words{"zoo", "vote", "zoo"}));

  for (std::size_t size : {12u, 15u, 17u, 36u}) {
    try {
      AccountCrypto::wordsOf(base::Bytes(size, 1));
      ADD_FAILURE() << size;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "entropy");
    }
  }
  AccountCrypto::Words fresh = AccountCrypto::newWords();
  EXPECT_EQ(fresh.size(), 12u);
  EXPECT_TRUE(AccountCrypto::validWords(fresh));
}

// BIP-32 test vector 1, private keys along m/0'/1/2'/2/1000000000.
TEST(AccountCrypto, Bip32Vector) {
  const base::Bytes seed = fromHex("000102030405060708090a0b0c0d0e0f");
  const std::uint32_t h = AccountCrypto::hardened;
  const std::vector<std::uint32_t> full = {h + 0, 1, h + 2, 2, 1000000000};
  const std::string keys[] = {
      "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35",
      "edb2e14f9ee77d26dd93b4ecede8d16ed408ce149b6cd80b0715a2d911a0afea",
      "3c6cb8d0f6a264c91ea8b5030fadaa8e538b020f0a387421a12de9319dc93368",
      "cbce0d719ecf7431d88e6a89fa1483e02e35092af60c042b1df2ff59fa424dca",
      "0f479245fb19a38a1954c5c7c0ebab2f9bdfd96a17563ef28a6a4b1a2a764ef4",
      "471b76e389e528d6de6d816857e012c5455051cad6660850e58372a6c3e6e7c8",
  };
  for (std::size_t depth = 0; depth <= full.size(); ++depth) {
    std::vector<std::uint32_t> path(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(depth));
    EXPECT_EQ(NetCrypto::hex(AccountCrypto::derive(seed, path)), keys[depth]) << "depth " << depth;
  }
}

TEST(AccountCrypto, KeccakAddressesAndChecksums) {
  EXPECT_EQ(NetCrypto::hex(AccountCrypto::keccak({})),
            "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
  base::Bytes one = fromHex("0000000000000000000000000000000000000000000000000000000000000001");
  EXPECT_EQ(NetCrypto::hex(AccountCrypto::publicOf(one, true)),
            "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");
  EXPECT_EQ(AccountCrypto::addressOf(AccountCrypto::publicOf(one)),
            "0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf");
  // EIP-55's own examples.
  for (std::string mixed :
       {"0x52908400098527886E0F7030069857D2E4169EE7", "0x8617E340B3D01FA5F11F306F4090FD50E238070D",
        "0xde709f2102306220921060314715629080e2fb77", "0x27b1fdb04752bbc536007a920d24acb045561c26",
        "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359",
        "0xdbF03B407c01E7cD3CBea99509d93f8DDDC8C6FB", "0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDb"}) {
    std::string lower = mixed;
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(AccountCrypto::checksummed(lower), mixed);
    EXPECT_EQ(AccountCrypto::checksummed(lower.substr(2)), mixed);
  }
  EXPECT_THROW(AccountCrypto::addressOf(AccountCrypto::publicOf(one, true)), std::invalid_argument);
}

TEST(AccountCrypto, SignaturesRecoverTheirSigner) {
  base::Bytes key = AccountCrypto::derive(
      AccountCrypto::seedOf(AccountCrypto::tidyWords(
          "legal winner thank year wave sausage worth useful legal winner thank yellow")),
      {AccountCrypto::hardened + 44, AccountCrypto::hardened + 60, AccountCrypto::hardened, 0, 0});
  const std::string address = AccountCrypto::addressOf(AccountCrypto::publicOf(key));
  const base::Bytes& n = AccountCrypto::k1Order();
  for (std::string text : {"hello", "", "a longer message to sign with the account key"}) {
    base::Bytes message = base::bytesOf(text);
    base::Bytes signature = AccountCrypto::sign(key, message);
    ASSERT_EQ(signature.size(), 65u);
    EXPECT_EQ(AccountCrypto::sign(key, message), signature) << "deterministic";
    EXPECT_TRUE(signature[64] == 27 || signature[64] == 28);
    // Low s: s <= n/2, i.e. 2s < n.
    base::Bytes doubled(33, 0);
    int carry = 0;
    for (std::size_t i = 32; i-- > 0;) {
      int v = signature[32 + i] * 2 + carry;
      doubled[i + 1] = static_cast<std::uint8_t>(v);
      carry = v >> 8;
    }
    doubled[0] = static_cast<std::uint8_t>(carry);
    EXPECT_TRUE(carry == 0 &&
                std::lexicographical_compare(doubled.begin() + 1, doubled.end(), n.begin(), n.end()));
    EXPECT_EQ(AccountCrypto::signer(message, signature), address);

    // The nonce is RFC 6979's: r is the x coordinate of k·G for our own generator's k.
    base::Bytes hash = AccountCrypto::personalHash(message);
    crypto::Rfc6979 nonces(n, key, hash);
    base::Bytes kG = AccountCrypto::publicOf(nonces.next(), true);
    EXPECT_EQ(base::Bytes(kG.begin() + 1, kG.end()), base::Bytes(signature.begin(), signature.begin() + 32));

    base::Bytes raw = signature;
    raw[64] -= 27;
    EXPECT_EQ(AccountCrypto::signer(message, raw), address);
    raw[64] = 29;
    EXPECT_FALSE(AccountCrypto::signer(message, raw));
    EXPECT_NE(AccountCrypto::signer(base::bytesOf(text + "!"), signature), address);
  }
  EXPECT_FALSE(AccountCrypto::signer(base::bytesOf("x"), base::Bytes(64, 1)));
  base::Bytes hash(32, 7);
  EXPECT_FALSE(AccountCrypto::recover(hash, base::Bytes(32, 0), base::Bytes(32, 1), 0));
  EXPECT_FALSE(AccountCrypto::recover(hash, n, base::Bytes(32, 1), 0));
  EXPECT_FALSE(AccountCrypto::recover(hash, base::Bytes(32, 1), base::Bytes(32, 1), 2));
}

// Wycheproof secp256k1 signatures, checked by recovering the key: a valid signature recovers the group's key
// under one of the two recovery ids, an invalid one under neither.
TEST(AccountCrypto, RecoveryWycheproof) {
  base::Json file = testing::wycheproof("ecdsa_secp256k1_sha256_p1363_test.json");
  int run = 0, skipped = 0;
  for (const auto& group : file["testGroups"]) {
    base::Bytes key = unhexed(group["publicKey"]["uncompressed"]);
    for (const auto& test : group["tests"]) {
      base::Bytes signature = unhexed(test["sig"]);
      // When r < p − n, R may be the point with x = r + n, which recovery never tries: valid signatures of
      // that kind cannot be checked this way (17 of them); every invalid one still is.
      const base::Bytes smallR = fromHex("000000000000000000000000000000014551231950b75fc4402da1722fc9baee");
      if (test["result"] == "valid" && signature.size() == 64 &&
          std::lexicographical_compare(signature.begin(), signature.begin() + 32, smallR.begin(),
                                       smallR.end())) {
        ++skipped;
        continue;
      }
      ++run;
      bool recovered = false;
      if (signature.size() == 64) {
        base::Bytes hash = NetCrypto::sha256(unhexed(test["msg"]));
        for (int id = 0; id <= 1; ++id)
          recovered |= AccountCrypto::recover(hash, base::ByteView(signature).first(32),
                                              base::ByteView(signature).last(32), id) == key;
      }
      EXPECT_EQ(recovered, test["result"] == "valid") << caseName(test);
    }
  }
  EXPECT_EQ(run, 235);
  EXPECT_EQ(skipped, 17);
}

TEST(AccountCrypto, IdentityAndBindProof) {
  base::Bytes seed = AccountCrypto::seedOf(AccountCrypto::newWords());
  NetKeys identity = AccountCrypto::identityOf(seed);
  EXPECT_EQ(AccountCrypto::identityOf(seed).publicKey(), identity.publicKey());
  EXPECT_EQ(identity.scalar(), AccountCrypto::hkdf(seed, "zelko identity p256 v1|0"));
  EXPECT_NE(AccountCrypto::identityOf(AccountCrypto::seedOf(AccountCrypto::newWords())).publicKey(),
            identity.publicKey());

  const std::string address = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
  base::Bytes proof = AccountCrypto::bindProof(identity, address);
  EXPECT_TRUE(NetCrypto::verify(
      identity.publicKey(), base::bytesOf("zelko-account bind v1|0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed"),
      proof));
  EXPECT_EQ(AccountCrypto::fixed(base::Bytes{0, 0, 5}),
            fromHex("0000000000000000000000000000000000000000000000000000000000000005"));
  EXPECT_THROW(AccountCrypto::fixed(base::Bytes(33, 1)), std::invalid_argument);
}

}  // namespace
}  // namespace net
