#include "crypto/sha256.h"

#include <gtest/gtest.h>

namespace crypto {
namespace {

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input;
    std::string digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(base::toHex(sha256(base::bytesOf(c.input))), c.digest) << c.input;
}

TEST(Sha256, StreamingAgreesWithOneShotForEveryLengthAndSplit) {
  base::Bytes input;
  for (int length = 0; length <= 200; ++length) {
    const auto whole = sha256(input);
    for (std::size_t cut : {std::size_t{0}, input.size() / 3, input.size() / 2, input.size()}) {
      Sha256 hash;
      hash.add(base::ByteView(input).first(cut));
      hash.add(base::ByteView(input).subspan(cut));
      EXPECT_EQ(hash.close(), whole) << "length " << length << " cut " << cut;
    }
    Sha256 byteByByte;
    for (auto b : input)
      byteByByte.add(base::ByteView(&b, 1));
    EXPECT_EQ(byteByByte.close(), whole) << "length " << length;
    input.push_back(static_cast<std::uint8_t>(length * 7 + 1));
  }
}

TEST(Sha256, ClosedHashRefusesMore) {
  Sha256 hash;
  hash.add(base::bytesOf("x"));
  hash.close();
  EXPECT_THROW(hash.add(base::bytesOf("y")), HashClosed);
  try {
    hash.close();
    FAIL() << "second close went through";
  } catch (const HashClosed& e) {
    EXPECT_STREQ(e.what(), "closed");
  }
}

}  // namespace
}  // namespace crypto
