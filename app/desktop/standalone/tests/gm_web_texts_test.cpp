#include <gtest/gtest.h>

#include <fstream>

#include "app/desktop/standalone/gm_web.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

std::string base32Of(std::string_view text) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char c : text) {
    buffer = (buffer << 8) | c;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out.push_back(kAlphabet[(buffer >> bits) & 31]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(buffer << (5 - bits)) & 31]);
  return out;
}

TEST(GmWebTexts, PersonKeys) {
  struct Case {
    std::string address;
    std::string key;
  };
  const Case cases[] = {
      {"+1 (555) 123-4567", "5551234567"},
      {"15551234567", "5551234567"},
      {"5551234567", "5551234567"},
      {"1234567", "1234567"},
      {"12345", "12345"},
      {"  Info-Line ", "info-line"},
      {base32Of(std::string(" \x1f") + "Acme Bank@x\x1fother") + "@bot.rcs.google.com", "business:acme bank"},
      {"not-base32!@BOT.RCS.GOOGLE.COM", "business:not-base32!"},
      {"Alerts@notify.goog", "business:alerts"},
      {"alerts@goog", "business:alerts"},
      {"@goog", "@goog"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GmWeb::personKey(c.address), c.key) << c.address;
  EXPECT_EQ(GmWeb::peopleKey({"5551234567", "+1 555 123 4567", "12345"}), "12345,5551234567");
  EXPECT_FALSE(GmWeb::base32("MZXW6===!"));
  EXPECT_EQ(GmWeb::base32("mzxw6==="), "foo");
  EXPECT_FALSE(GmWeb::base32(base32Of("a\x01")));
  EXPECT_FALSE(GmWeb::base32(base32Of("   ")));
}

TEST(GmWebTexts, DeliveryStatesAndNotices) {
  struct Case {
    std::string status;
    bool outgoing;
    std::string state;
  };
  const Case cases[] = {
      {"outgoing_failed", false, "received"},    {"outgoing_send_error", true, "failed"},
      {"outgoing_canceled", true, "failed"},     {"outgoing_yet_to_send", true, "sending"},
      {"outgoing_delivered", true, "delivered"}, {"outgoing_displayed", true, "delivered"},
      {"outgoing_read", true, "delivered"},      {"outgoing_complete", true, "sent"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GmWeb::state(c.status, c.outgoing), c.state) << c.status;
  EXPECT_TRUE(GmWeb::downloading("INCOMING_AUTO_DOWNLOADING"));
  EXPECT_TRUE(GmWeb::downloading("incoming_retrying_manual_download"));
  EXPECT_FALSE(GmWeb::downloading("outgoing_downloading"));
  EXPECT_EQ(GmWeb::notDownloaded("incoming_download_failed_too_large"),
            "Picture message too large to download");
  EXPECT_FALSE(GmWeb::notDownloaded("incoming_complete"));
}

TEST(GmWebTexts, WebThreadsAreOwnedBelowTheLine) {
  GmWeb web;
  EXPECT_TRUE(web.owns(-2'000'000'000));
  EXPECT_FALSE(web.owns(-1'999'999'999));
  EXPECT_FALSE(web.owns(5));
}

class GmWebLinked : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("gmtexts-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::setenv("FAKE_GM_MODE", "quiet", 1);
    web_ = std::make_unique<GmWeb>(clock_);
    web_->startWith(fs::path(FAKE_GMSIDECAR), folder_);
    ::unsetenv("FAKE_GM_MODE");
  }
  void TearDown() override {
    web_.reset();
    // Work of the helper that waits on this clock ends now, as the owner is gone, rather than never.
    clock_.advance(std::chrono::minutes(10));
    base::drain();
    std::error_code busy;
    base::runUntil([&] { return fs::remove_all(folder_, busy) != static_cast<std::uintmax_t>(-1) && !busy; },
                   std::chrono::seconds(5));
  }
  // Puts conversations in place the way the helper's events do.
  void conversations(const base::Json& list, bool paired = true) {
    base::Json lines = base::Json::array();
    if (paired) lines.push_back({{"ev", "paired"}});
    for (const auto& conversation : list)
      lines.push_back({{"ev", "conversation"}, {"data", conversation}});
    base::runUntilDone(web_->ask("events", {{"lines", lines}}));
  }

  fs::path folder_;
  base::FakeClock clock_;
  std::unique_ptr<GmWeb> web_;
};

TEST_F(GmWebLinked, FoldingReplacesThePhonesRowsOfTheSamePeople) {
  const base::Json ana{{"id", "c1"},
                       {"time", 300},
                       {"outgoing", "9"},
                       {"people",
                        {{{"id", "9"}, {"number", "+15550000000"}},
                         {{"id", "1"}, {"number", "+1 (555) 123-4567"}, {"name", "Ana"}}}}};
  const base::Json old{
      {"id", "c2"},    {"time", 100},    {"archived", true},
      {"group", true}, {"name", "Club"}, {"people", {{{"id", 2}, {"number", "5550001111"}, {"me", false}}}}};
  std::vector<base::Json> phone{
      {{"id", 1}, {"date", 200}, {"people", {{{"address", "5551234567"}}}}, {"group", nullptr}},
      {{"id", 2}, {"date", 250}, {"people", {{{"address", "5551234567"}}}}, {"group", 5}}};
  EXPECT_EQ(web_->fold(phone).size(), 2u);  // nothing yet
  conversations({ana, old});
  const auto all = web_->fold(phone);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["id"], web_->threadOf("c1"));
  EXPECT_EQ(all[0]["people"], base::Json::parse(R"([{"address":"+1 (555) 123-4567","name":"Ana"}])"));
  EXPECT_EQ(all[0]["gm"], true);
  EXPECT_TRUE(all[0]["name"].is_null());
  EXPECT_EQ(all[1]["id"], 2);  // a group row stays
  EXPECT_EQ(all[2]["name"], "Club");
  const auto archived = web_->fold(phone, true);
  ASSERT_EQ(archived.size(), 3u);
  EXPECT_EQ(archived[2]["id"], web_->threadOf("c2"));
  EXPECT_EQ(web_->convFor({"555-123-4567"}), "c1");
  EXPECT_FALSE(web_->convFor({"555-123-4567", "5550001111"}));
}

TEST_F(GmWebLinked, MessagesReadAndAttachments) {
  conversations({{{"id", "c1"}, {"people", {{{"id", "1"}, {"number", "5551234567"}}}}}});
  std::ofstream(folder_ / "messages.json")
      << base::Json::array(
             {
                 {{"id", "a"},
                  {"from", "1"},
                  {"time", 10},
                  {"text", "hi"},
                  {"status", "incoming_complete"},
                  {"reactions", {{{"emoji", "👍"}}, {{"emoji", ""}}, {{"x", 1}}}}},
                 {{"id", "b"},
                  {"from", "me"},
                  {"me", true},
                  {"time", 30},
                  {"text", "yo"},
                  {"status", "outgoing_displayed"}},
                 {{"id", "c"}, {"time", 20}, {"status", "incoming_download_failed_too_large"}},
                 {{"id", "d"}, {"time", 40}, {"text", "  "}, {"status", "incoming_complete"}},
                 {{"id", "e"},
                  {"time", 50},
                  {"text", "  "},
                  {"status", "incoming_complete"},
                  {"media", {{{"id", "m1"}, {"key", "k"}, {"mime", "image/png"}, {"name", "p.png"}}}}},
                 {{"id", "f"}, {"time", 60}, {"text", "x"}, {"status", "message_tombstone"}},
                 {{"id", "g"}, {"time", 70}, {"text", "x"}, {"status", "incoming_auto_downloading"}},
             })
             .dump();
  const std::int64_t thread = web_->threadOf("c1");
  const auto list = base::runUntilDone(web_->messages(thread, 500));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]["body"], "  ");
  EXPECT_EQ(list[1]["state"], "delivered");
  EXPECT_EQ(list[2]["body"], "Picture message too large to download");
  EXPECT_EQ(list[2]["address"], "");
  EXPECT_EQ(list[3]["address"], "5551234567");
  EXPECT_EQ(list[3]["reactions"], base::Json::array({"👍"}));
  EXPECT_EQ(list[3]["id"], GmWeb::hash("m:a"));
  const std::int64_t part = list[0]["parts"][0]["id"];
  EXPECT_TRUE(web_->ownsPart(part));
  const auto bytes = base::runUntilDone(web_->part(part));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "bytes of m1");
  EXPECT_TRUE(fs::exists(folder_ / "media" / std::to_string(GmWeb::hash("m1"))));
  EXPECT_TRUE(base::runUntilDone(web_->messages(-2'000'000'000 - 7, 5)).empty());

  base::runUntilDone(web_->markRead(thread));
  std::ifstream requests(folder_ / "requests");
  std::string text((std::istreambuf_iterator<char>(requests)), {});
  EXPECT_NE(text.find(R"("op":"messages","conv":"c1","count":200)"), std::string::npos);
  EXPECT_NE(text.find(R"("op":"read","conv":"c1","msg":"a")"), std::string::npos);
  EXPECT_EQ(base::runUntilDone(web_->send("c1", "hello")), thread);
}

}  // namespace
}  // namespace desktop
