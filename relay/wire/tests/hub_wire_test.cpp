#include "relay/wire/hub_wire.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace relay::wire {
namespace {

// Reads the value column of one row of the shared label table ("name | ... | **OURS** `"value"` | n |").
std::optional<std::string> labelFromTable(const std::string& table, const std::string& rowName) {
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| " + rowName + " |", 0) != 0) continue;
    const auto open = line.find("`\"");
    const auto close = line.find("\"`", open + 2);
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    std::string raw = line.substr(open + 2, close - open - 2), value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        value += raw[i + 1] == 'n' ? '\n' : raw[i + 1];
        ++i;
      } else {
        value += raw[i];
      }
    }
    return value;
  }
  return std::nullopt;
}

TEST(HubWire, LabelsMatchTheSharedTable) {
  // The table lives beside the checkout on the build machines only; a lone clone skips this check.
  const std::string path = std::string(ZELKO_SOURCE_DIR) + "/../shared/design/wire-labels.md";
  std::ifstream in(path);
  if (!in) GTEST_SKIP() << "the shared label table is not beside the checkout (" << path << ")";
  std::stringstream text;
  text << in.rdbuf();
  const struct {
    const char* row;
    std::string_view value;
  } rows[] = {
      {"hub sign-in statement v1", kHubSignInV1},
      {"hub sign-in statement v2", kHubSignInV2},
      {"relay pass-phrase key label (PBKDF2 salt prefix; + blank = proof label)", kPassLabel},
      {"relay pass tag word", kPassTagWord},
      {"owner-only (= admins-only) room label", kAdminsOnlyRoom},
      {"read-only (anchored) room label", kReadOnlyRoom},
      {"home-record statement label", kHomeRecord},
      {"identity move statement label", kMoveStatement},
      {"relay reached / relay-identity statement", kRelayReached},
      {"federation dial statement", kRelayDial},
      {"federation answer statement", kRelayAnswer},
      {"circle admin grant statement", kAdminGrant},
      {"circle grant-set statement", kAdminGrantSet},
      {"relay held-store segment magic", kHeldMagic},
  };
  for (const auto& row : rows) {
    const auto value = labelFromTable(text.str(), row.row);
    ASSERT_TRUE(value) << row.row;
    EXPECT_EQ(*value, row.value) << row.row;
  }
}

TEST(HubWire, SignInStatementsSizeTheHostAndCutItAt255Bytes) {
  const base::Bytes challenge(32, 0xab);
  const auto v1 = signedV1(challenge);
  ASSERT_EQ(v1.size(), 13u + 32u);
  EXPECT_EQ(base::textOf(base::ByteView(v1).first(13)), "zelko-hub v1 ");

  const auto v2 = signedV2("relay.example", challenge);
  ASSERT_EQ(v2.size(), 13u + 1u + 13u + 32u);
  EXPECT_EQ(v2[13], 13);
  EXPECT_EQ(base::textOf(base::ByteView(v2).subspan(14, 13)), "relay.example");
  EXPECT_EQ(v2.back(), 0xab);

  const auto longHost = signedV2(std::string(300, 'h'), challenge);
  EXPECT_EQ(longHost[13], 255);
  EXPECT_EQ(longHost.size(), 13u + 1u + 255u + 32u);
}

TEST(HubWire, MoveBytesEndWithTheSizedDeviceAndTheCountersignAppendsTheOldSignature) {
  const std::string oldId(32, 'a'), newId(32, 'b');
  const base::Bytes oldKey(33, 2), newKey(33, 3);
  const auto bytes = moveSignedBytes("", newId, newKey, oldId, oldKey, 0x0102030405060708);
  ASSERT_EQ(bytes.size(), 14u + 16 + 33 + 16 + 33 + 8 + 1);
  EXPECT_EQ(bytes[14], 0xaa);
  EXPECT_EQ(bytes[14 + 16 + 33], 0xbb);
  EXPECT_EQ(bytes[bytes.size() - 2], 0x08);
  EXPECT_EQ(bytes.back(), 0);
  const auto withDevice = moveSignedBytes(std::string(32, 'c'), newId, newKey, oldId, oldKey, 1);
  EXPECT_EQ(withDevice.size(), bytes.size() + 32);
  const auto counter = moveCountersignedBytes(bytes, base::Bytes(64, 9));
  EXPECT_EQ(counter.size(), bytes.size() + 64);
  EXPECT_EQ(counter.back(), 9);
}

TEST(HubWire, HomeRecordKeysAreInSignedOrder) {
  HomeRecordFields record{std::string(32, 'a'), base::Bytes(33, 2), {"wss://r.example"}, 7, 1000,
                          base::Bytes(64, 1)};
  const auto json = homeRecordJson(record);
  std::string order;
  for (const auto& item : json.items())
    order += item.key();
  EXPECT_EQ(order, "vakhnts");
  const auto signedBytes = homeRecordSignedBytes(record.account, record.addresses, 7, 1000);
  EXPECT_EQ(signedBytes.size(), 14u + 16 + 4 + 8 + 1 + 1 + 15);
  EXPECT_EQ(signedBytes[14 + 16 + 3], 7);
}

TEST(HubWire, GrantMessageAndTidyHandle) {
  EXPECT_EQ(base::textOf(adminGrantMessage("02ab", "cd")), "zelko-adm grant v1|02ab|cd");
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"  @@Alice ", "alice"}, {"Bob", "bob"}, {"@", ""}, {" a@b ", "a@b"}, {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(tidyHandle(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace relay::wire
