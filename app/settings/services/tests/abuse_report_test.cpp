#include "app/settings/services/abuse_report.h"

#include <gtest/gtest.h>

#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_keys.h"
#include "base/failure.h"
#include "base/text.h"

namespace services {
namespace {

std::vector<ReportedMessage> thread(int count, std::size_t textLength = 10) {
  std::vector<ReportedMessage> messages;
  for (int i = 0; i < count; ++i)
    messages.push_back({"id" + std::to_string(i), "Ana", 1000 + i, std::string(textLength, 'a' + i % 26)});
  return messages;
}

AbuseReport sample() {
  AbuseReport report;
  report.kind = "message";
  report.reason = ReportReason::harassment;
  report.note = "  ";
  report.whoId = "0123456789abcdef0123456789abcdef";
  report.whoUsername = "mallory";
  report.whoName = "Mallory";
  report.whereKind = "chat";
  report.whereName = "Mallory";
  report.messages = withContext(thread(3), 1);
  report.by = "ana";
  report.at = 1700000000000;
  report.platform = "linux";
  report.version = "0.13.46";
  return report;
}

TEST(AbuseReport, ContextAroundTheReportedMessage) {
  auto three = withContext(thread(3), 1);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_TRUE(three[1].reported);
  EXPECT_FALSE(three[0].reported);
  auto first = withContext(thread(20), 0);
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first.back().from, "id5");
  auto last = withContext(thread(20), 19);
  ASSERT_EQ(last.size(), 6u);
  EXPECT_EQ(last.front().from, "id14");
  EXPECT_TRUE(withContext(thread(3), 3).empty());
  EXPECT_TRUE(withContext(thread(3), -1).empty());
}

TEST(AbuseReport, JsonInOrderAndReadLimits) {
  AbuseReport report = sample();
  report.note = "";
  const std::string text = base::compact(report.toJson());
  EXPECT_EQ(text.find(R"({"v":1,"k":"message","why":"harassment","who":{"i":")"), 0u);
  EXPECT_NE(text.find(R"("t":"bbbbbbbbbb","r":true})"), std::string::npos);
  EXPECT_EQ(AbuseReport::fromJson(base::Json::parse(text)), report);

  base::Json loose = base::Json::parse(text);
  loose["note"] = std::string(2000, 'n');
  loose["msgs"] = base::Json::array();
  for (int i = 0; i < 15; ++i)
    loose["msgs"].push_back({{"f", "x"}, {"n", "y"}, {"a", i}, {"t", "z"}, {"r", 1}});
  auto read = AbuseReport::fromJson(loose);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->note.size(), 1000u);
  EXPECT_EQ(read->messages.size(), 11u);
  EXPECT_FALSE(read->messages[0].reported);  // only exactly true
  loose["why"] = "rude";
  EXPECT_FALSE(AbuseReport::fromJson(loose));
  EXPECT_EQ(cutUtf16("a\U0001F600b", 2), "a");
  EXPECT_EQ(cutUtf16("a\U0001F600b", 3), "a\U0001F600");
}

TEST(AbuseReport, FittingShrinksTheLongerSideAndKeepsTheReportedMessage) {
  AbuseReport report = sample();
  report.messages = thread(11);
  std::string euros;
  for (int i = 0; i < 1000; ++i)
    euros += "\u20ac";  // one unit, three bytes
  for (auto& message : report.messages)
    message.text = euros;
  report.messages[7].reported = true;
  report.note = std::string(600, 'n');
  ASSERT_GT(base::compact(report.toJson()).size(), kReportSizeLimit);
  const AbuseReport fitted = fitReport(report);
  // 7 before and 3 after: the oldest goes first, and that is enough.
  ASSERT_EQ(fitted.messages.size(), 10u);
  EXPECT_EQ(fitted.messages.front().from, "id1");
  EXPECT_TRUE(fitted.messages[6].reported);
  EXPECT_LE(base::compact(fitted.toJson()).size(), kReportSizeLimit);

  report.note = std::string(30000, 'x');
  const AbuseReport squeezed = fitReport(report);
  ASSERT_EQ(squeezed.messages.size(), 1u);
  EXPECT_TRUE(squeezed.messages[0].reported);

  AbuseReport noted = sample();
  noted.note = std::string(101, 'n');
  noted.messages = {};
  noted.whereName = std::string(40000, 'w');  // cannot shrink, so the note is halved while over 100
  EXPECT_EQ(fitReport(noted).note.size(), 50u);
  noted.note = std::string(100, 'n');
  EXPECT_EQ(fitReport(noted).note.size(), 100u);
}

TEST(AbuseReport, SealsForTheReviewersOnly) {
  const net::NetKeys reviewer = net::NetKeys::generate();
  const net::NetKeys other = net::NetKeys::generate();
  net::KeysSigner signer(net::NetKeys::generate());
  const std::string reviewerKey = base::toBase64(reviewer.publicKey());
  const std::string sealed = base::runUntilDone(sealReport(
      sample(), {reviewerKey, reviewerKey, "not base64!", base::toBase64(other.publicKey())}, signer));
  auto bytes = base::fromBase64(sealed);
  ASSERT_TRUE(bytes);
  EXPECT_EQ((*bytes)[34], 2);  // the duplicate and the unreadable key make no slot

  auto opened = openReport(sealed, reviewer);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->verified);
  EXPECT_EQ(opened->reporterKey, signer.publicKey());
  EXPECT_EQ(opened->report.whoUsername, "mallory");
  EXPECT_TRUE(openReport(sealed, other));
  EXPECT_FALSE(openReport(sealed, net::NetKeys::generate()));

  base::Bytes damaged = *bytes;
  damaged.back() ^= 1;
  EXPECT_FALSE(openReport(base::toBase64(damaged), reviewer));
  EXPECT_FALSE(openReport("AQ==", reviewer));

  EXPECT_THROW(base::runUntilDone(sealReport(sample(), {"@@", "%%"}, signer)), zelko::Failure);
}

// A signer whose signature is over other words: the report still opens, marked unverified.
class WrongSigner : public net::NetSigner {
 public:
  std::string id() const override { return keys.id(); }
  base::Bytes publicKey() const override { return net::NetKeys::generate().publicKey(); }
  base::Task<base::Bytes> sign(base::Bytes message) override { return real.sign(std::move(message)); }
  net::NetKeys keys = net::NetKeys::generate();
  net::KeysSigner real{net::NetKeys::generate()};
};

TEST(AbuseReport, AnotherKeysSignatureOpensUnverified) {
  const net::NetKeys reviewer = net::NetKeys::generate();
  WrongSigner signer;
  const std::string sealed =
      base::runUntilDone(sealReport(sample(), {base::toBase64(reviewer.publicKey())}, signer));
  auto opened = openReport(sealed, reviewer);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->verified);
}

}  // namespace
}  // namespace services
