#include "relay/hub/relay_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/json.h"
#include "base/private_file.h"
#include "relay/hub/hub_crypto.h"

namespace relay {
namespace {

namespace fs = std::filesystem;

class RelayKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-relaykey-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(RelayKeyTest, FirstStartWritesAnOwnerOnlyFileThatTheNextStartReads) {
  const auto folder = root_ / "relay";
  ::testing::internal::CaptureStderr();
  const auto first = RelayKey::load(folder, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  struct stat st {};
  ASSERT_EQ(stat((folder / "relay-key.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto json = base::parseOrderedJson(base::textOf(*base::readFileBytes(folder / "relay-key.json")));
  std::string order;
  for (const auto& item : json->items())
    order += item.key() + ",";
  EXPECT_EQ(order, "v,id,key,scalar,");
  EXPECT_EQ((*json)["id"], first.id);
  EXPECT_EQ(first.id, crypto::nameOf(first.key));
  EXPECT_EQ(RelayKey::load(folder, 2).id, first.id);
}

TEST_F(RelayKeyTest, BrokenFilesAreMovedAsideAndANewKeyIsMade) {
  const char* order = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";
  std::string upper(64, 'A');
  const std::string cases[] = {R"({"scalar":")" + upper + R"("})",
                               R"({"scalar":")" + std::string(63, '1') + R"("})",
                               R"({"scalar":")" + std::string(64, '0') + R"("})",
                               std::string(R"({"scalar":")") + order + R"("})", "not json"};
  std::int64_t now = 100;
  for (const auto& text : cases) {
    std::ofstream(root_ / "relay-key.json", std::ios::trunc) << text;
    ::testing::internal::CaptureStderr();
    const auto key = RelayKey::load(root_, ++now);
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("kept as relay-key.json.broken-" + std::to_string(now)), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(root_ / ("relay-key.json.broken-" + std::to_string(now)))) << text;
    EXPECT_EQ(RelayKey::load(root_, now).id, key.id) << text;
  }
  // A wrong id or key beside a good scalar is ignored: the id comes from the scalar.
  std::ofstream(root_ / "relay-key.json", std::ios::trunc)
      << R"({"v":1,"id":"x","key":"y","scalar":"0000000000000000000000000000000000000000000000000000000000000001"})";
  EXPECT_EQ(base::toHex(RelayKey::load(root_, 1).key),
            "036b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296");
  EXPECT_EQ(RelayKey::load(std::nullopt, 1).scalar.size(), 32u);
}

}  // namespace
}  // namespace relay
