#include "app/settings/lock/lock_record.h"

#include <gtest/gtest.h>

#include "app/settings/lock/pin_hash.h"

namespace settings {
namespace {

const std::string kSalt = std::string(32, 'a');
const std::string kHash = std::string(64, 'b');

std::string recordText(const std::string& changes) {
  return R"({"v":1,"kdf":"argon2id","salt":")" + kSalt + R"(","hash":")" + kHash + R"(","m":19456,"t":2)" +
         changes + "}";
}

TEST(LockRecord, WritesOneCompactLineInOrder) {
  LockRecord record{kSalt, kHash, 19456, 2, 300, true, 3, 1700000000000};
  EXPECT_EQ(record.text(),
            R"({"v":1,"kdf":"argon2id","salt":")" + kSalt + R"(","hash":")" + kHash +
                R"(","m":19456,"t":2,"after":300,"bio":true,"fails":3,"until":1700000000000})");
  EXPECT_EQ(LockRecord::tryParse(record.text()), record);
}

TEST(LockRecord, RefusesBrokenRecords) {
  const std::vector<std::string> broken = {
      "",
      "not json",
      "[1]",
      R"({"v":1,"kdf":"pbkdf2","salt":"aa","hash":"bb","m":19456,"t":2})",
      R"({"kdf":"argon2id","salt":"aA","hash":"bb","m":19456,"t":2})",
      R"({"kdf":"argon2id","salt":"aaa","hash":"bb","m":19456,"t":2})",
      R"({"kdf":"argon2id","salt":"","hash":"bb","m":19456,"t":2})",
      R"({"kdf":"argon2id","salt":"aa","hash":"bb","m":7,"t":2})",
      R"({"kdf":"argon2id","salt":"aa","hash":"bb","m":19456,"t":0})",
      R"({"kdf":"argon2id","salt":"aa","hash":"bb","m":"19456","t":2})",
      R"({"kdf":"argon2id","salt":"aa","m":19456,"t":2})",
  };
  for (const auto& text : broken)
    EXPECT_FALSE(LockRecord::tryParse(text).has_value()) << text;
  EXPECT_FALSE(LockRecord::tryParse(std::nullopt).has_value());
}

TEST(LockRecord, ReadsLooseFieldsWithDefaults) {
  auto loose = LockRecord::tryParse(recordText(R"(,"after":120,"bio":"true","fails":-3,"until":-1)"));
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->after, 60);
  EXPECT_FALSE(loose->bio);
  EXPECT_EQ(loose->fails, 0);
  EXPECT_EQ(loose->until, 0);
  auto bare = LockRecord::tryParse(recordText(""));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->after, 60);
  EXPECT_EQ(bare->fails, 0);
  auto chosen = LockRecord::tryParse(recordText(R"(,"after":0,"bio":true,"fails":2.5)"));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->after, 0);
  EXPECT_TRUE(chosen->bio);
  EXPECT_EQ(chosen->fails, 0);
}

TEST(PinHash, PinRuleAndComparison) {
  for (const char* pin : {"1234", "12345678", "0000"})
    EXPECT_TRUE(PinHash::valid(pin)) << pin;
  for (const char* pin : {"123", "123456789", "12a4", " 1234", "１２３４", ""})
    EXPECT_FALSE(PinHash::valid(pin)) << pin;
  const base::Bytes a = {1, 2, 3}, b = {1, 2, 4}, shorter = {1, 2}, none;
  EXPECT_TRUE(PinHash::same(a, a));
  EXPECT_FALSE(PinHash::same(a, b));
  EXPECT_FALSE(PinHash::same(a, shorter));
  EXPECT_FALSE(PinHash::same(none, none));
}

}  // namespace
}  // namespace settings
