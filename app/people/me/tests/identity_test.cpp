#include "app/people/me/identity.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"
#include "base/main_loop.h"

namespace me {
namespace {

const std::string kBadSignature =
    "The signature doesn't match: the words, the time or the account were changed, or it was never signed by "
    "that "
    "account.";
const std::string kMissing = "Part of the proof is missing or was changed.";

struct Signed {
  net::NetKeys keys = net::NetKeys::generate();
  std::string make(const std::string& statement, std::int64_t at = 1'709'967'900) {
    Proof::Signer signer = [this](base::Bytes bytes) -> base::Task<base::Bytes> {
      co_return net::NetCrypto::sign(keys, bytes);
    };
    return base::runUntilDone(Proof::make(statement, keys.publicKey(), signer, at));
  }
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string lineStarting(const std::string& block, const std::string& head) {
  const auto at = block.find(head);
  return block.substr(at, block.find('\n', at) - at);
}

TEST(Base58, CodesTheBitcoinAlphabet) {
  EXPECT_EQ(Base58::encode(base::bytesOf("abc")), "ZiCa");
  EXPECT_EQ(Base58::encode(base::Bytes{0, 0, 'a', 'b', 'c'}), "11ZiCa");
  EXPECT_EQ(Base58::encode(base::Bytes{}), "");
  EXPECT_EQ(Base58::decode("11ZiCa"), (base::Bytes{0, 0, 'a', 'b', 'c'}));
  for (const char* bad : {"0", "O", "I", "l", "Zi Ca"})
    EXPECT_EQ(Base58::decode(bad), std::nullopt) << bad;
}

TEST(Did, NamesACompressedKey) {
  const auto keys = net::NetKeys::generate();
  const std::string did = Did::ofKey(keys.publicKey());
  EXPECT_EQ(did.size(), 57u);
  EXPECT_EQ(Did::keyOf("  " + did + "\n"), keys.publicKey());
  EXPECT_EQ(Did::keyOf("did:key:x" + did.substr(9)), std::nullopt);
  EXPECT_THROW(Did::ofKey(base::Bytes(65, 4)), std::invalid_argument);
  EXPECT_EQ(Did::shortForm(std::string(28, 'a')), std::string(28, 'a'));
  EXPECT_EQ(g_utf8_strlen(Did::shortForm(std::string(29, 'a')).c_str(), -1), 25);
}

TEST(Proof, RefusesEmptyLongAndMarkedStatements) {
  std::string astral;
  for (int i = 0; i < 280; ++i)
    astral += "😀";
  EXPECT_EQ(Proof::refuse(astral), std::nullopt);
  EXPECT_EQ(Proof::refuse(astral + "x"), "That is 281 characters. A statement is 280 at most.");
  EXPECT_EQ(Proof::refuse(" \n\t\r\n "), "Write what you want to say first.");
  EXPECT_EQ(Proof::refuse("a " + Proof::kEnd),
            "A statement can't hold the lines that start and end a proof.");
  EXPECT_EQ(Proof::tidy("\r\n  one \t\r\n\r\n\rtwo  \n\n"), "one\n\n\ntwo");
}

TEST(Proof, MadeBlocksCheckOutWhereverTheyArePasted) {
  Signed s;
  const std::string block = s.make("  This is me.  \n\n\nOn GitHub: ana\n");
  const ProofCheck check = Proof::check(block);
  ASSERT_TRUE(check.ok) << check.why;
  EXPECT_EQ(check.statement, "This is me.\n\n\nOn GitHub: ana");
  EXPECT_EQ(check.signedAt, 1'709'967'900);
  EXPECT_EQ(check.key, s.keys.publicKey());
  EXPECT_NE(block.find("Signed: 2024-03-09T07:05:00Z"), std::string::npos);

  std::string pasted = "Some words first\r\n";
  for (const auto& line : {block})
    pasted += replaced(replaced(line, "\n", "\r\n    "), "Account", "ACCOUNT");
  pasted += "\r\nand after. " + s.make("second");
  EXPECT_TRUE(Proof::check(pasted).ok) << Proof::check(pasted).why;
  EXPECT_EQ(Proof::check(pasted).statement, "This is me.\n\n\nOn GitHub: ana");

  const std::string extra = replaced(block, "Signed:", "Note: hi\nSigned: 1999-01-01T00:00:00Z\nSigned:");
  EXPECT_TRUE(Proof::check(extra).ok);
}

TEST(Proof, ChangedBlocksSayWhatIsWrong) {
  Signed s;
  const std::string block = s.make("This is me.");
  const std::string signature = lineStarting(block, "Signature: ").substr(11);
  std::string standard = signature;
  for (char& c : standard) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  EXPECT_TRUE(Proof::check(replaced(block, signature, standard)).ok);
  EXPECT_EQ(Proof::check(replaced(block, signature, signature + "==")).why, kMissing);
  EXPECT_EQ(Proof::check(replaced(block, signature, signature.substr(1))).why, kMissing);
  EXPECT_EQ(Proof::check(replaced(block, signature, signature + "A")).why, kMissing);
  EXPECT_EQ(Proof::check(replaced(block, "07:05:00Z", "07:05:00.5Z")).why, kMissing);
  EXPECT_EQ(Proof::check(replaced(block, "07:05:00Z", "07:05:00+01:00")).why, kMissing);
  EXPECT_EQ(Proof::check(replaced(block, "This is me.", "This is mE.")).why, kBadSignature);
  EXPECT_EQ(Proof::check(replaced(block, "07:05:00Z", "07:05:01Z")).why, kBadSignature);
  const std::string did = lineStarting(block, "Account: ").substr(9);
  EXPECT_EQ(Proof::check(replaced(block, did, did.substr(0, 9) + "0" + did.substr(10))).why,
            "The account it names isn't one this app can read.");
  EXPECT_EQ(Proof::check("nothing here").why,
            "No proof found. Paste the whole block, from its BEGIN line to its END line.");
  EXPECT_EQ(Proof::check(replaced(block, "Signed:", "Hello\nSigned:")).why,
            "The proof's lines were changed: \"Hello\" isn't one of them.");
}

TEST(Proof, OutOfRangeTimesCarryOver) {
  Signed s;
  // Sign a block whose time text reads month 13 by hand: the carry makes it 1 January 2025.
  const std::string did = Did::ofKey(s.keys.publicKey());
  const std::string time = "2024-13-01T00:00:00Z";
  const base::Bytes sig = net::NetCrypto::sign(s.keys, Proof::signedBytes(did, time, "hi"));
  std::string encoded = base::toBase64Url(sig);
  std::erase(encoded, '=');
  const std::string block = Proof::kBegin + "\nAccount: " + did + "\nSigned: " + time +
                            "\nSignature: " + encoded + "\n\nhi\n" + Proof::kEnd;
  const auto check = Proof::check(block);
  ASSERT_TRUE(check.ok) << check.why;
  EXPECT_EQ(check.signedAt, 1'735'689'600);
}

TEST(Proof, BlocksHaveALengthLimit) {
  Signed s;
  const std::string block = s.make("x");
  const std::size_t pad = Proof::kMostBlock - block.size();
  const std::string longest = replaced(block, "\n\nx\n", "\nz:" + std::string(pad - 3, 'y') + "\n\nx\n");
  ASSERT_EQ(longest.size(), Proof::kMostBlock);
  EXPECT_TRUE(Proof::check(longest).ok) << Proof::check(longest).why;
  EXPECT_EQ(Proof::check(replaced(longest, "z:", "z:y")).why, "That is too long to be a proof.");
}

}  // namespace
}  // namespace me
