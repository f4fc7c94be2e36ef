#include "relay/move/relay_move_statement.h"

#include <gtest/gtest.h>

#include "relay/hub/tests/test_keys.h"
#include "relay/wire/hub_wire.h"

namespace relay {
namespace {

using testing::TestKey;
constexpr std::int64_t kNow = 1'700'000'000'000;

base::Json moveJson(const TestKey& from, const TestKey& to, std::int64_t t, const std::string& device = "",
                    bool countersignWithoutOld = false) {
  const auto signedBytes =
      wire::moveSignedBytes(device, to.id(), to.publicKey(), from.id(), from.publicKey(), t);
  const auto so = from.sign(signedBytes);
  const auto sn =
      countersignWithoutOld ? to.sign(signedBytes) : to.sign(wire::moveCountersignedBytes(signedBytes, so));
  return base::Json{{"v", 1},       {"o", from.id()},           {"ok", from.keyBase64()},
                    {"n", to.id()}, {"nk", to.keyBase64()},     {"t", t},
                    {"d", device},  {"so", base::toBase64(so)}, {"sn", base::toBase64(sn)}};
}

TEST(RelayMoveStatement, ReadsAGoodStatementAndKeepsOnlyItsNineKeys) {
  TestKey a, b;
  auto json = moveJson(a, b, kNow);
  json["extra"] = "x";
  const auto statement = RelayMoveStatement::check(json, kNow);
  ASSERT_TRUE(statement);
  EXPECT_EQ(statement->oldId(), a.id());
  EXPECT_EQ(statement->newId(), b.id());
  std::string order;
  for (const auto& item : statement->json().items())
    order += item.key() + ",";
  EXPECT_EQ(order, "v,o,ok,n,nk,t,d,so,sn,");
  EXPECT_TRUE(statement->sameAs(json));
  json["t"] = kNow + 1;
  EXPECT_FALSE(statement->sameAs(json));
}

TEST(RelayMoveStatement, RefusesBrokenStatements) {
  TestKey a, b;
  const struct {
    const char* what;
    std::function<base::Json()> make;
    bool verify;
    bool ok;
  } cases[] = {
      {"600 s ahead", [&] { return moveJson(a, b, kNow + 600'000); }, true, true},
      {"601 s ahead", [&] { return moveJson(a, b, kNow + 601'000); }, true, false},
      {"601 s ahead unverified", [&] { return moveJson(a, b, kNow + 601'000); }, false, true},
      {"years old", [&] { return moveJson(a, b, 1000); }, true, true},
      {"device id", [&] { return moveJson(a, b, kNow, std::string(32, 'e')); }, true, true},
      {"device 31 hex", [&] { return moveJson(a, b, kNow, std::string(31, 'e')); }, true, false},
      {"old equals new", [&] { return moveJson(a, a, kNow); }, true, false},
      {"countersign without old signature", [&] { return moveJson(a, b, kNow, "", true); }, true, false},
      {"upper-case old id",
       [&] {
         auto j = moveJson(a, b, kNow);
         std::string o = j["o"];
         for (auto& c : o)
           c = static_cast<char>(std::toupper(c));
         j["o"] = o;
         return j;
       },
       true, false},
      {"65-byte key",
       [&] {
         auto j = moveJson(a, b, kNow);
         j["ok"] = base::toBase64(base::Bytes(65, 4));
         return j;
       },
       false, false},
      {"t as text",
       [&] {
         auto j = moveJson(a, b, kNow);
         j["t"] = "1";
         return j;
       },
       true, false},
      {"v 2",
       [&] {
         auto j = moveJson(a, b, kNow);
         j["v"] = 2;
         return j;
       },
       true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RelayMoveStatement::read(c.make(), kNow, c.verify).has_value(), c.ok) << c.what;
}

}  // namespace
}  // namespace relay
