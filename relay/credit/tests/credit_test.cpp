#include <gtest/gtest.h>

#include <filesystem>

#include "relay/credit/credit_book.h"
#include "relay/credit/credit_door.h"
#include "relay/hub/tests/test_keys.h"

namespace relay::testing {
namespace {

class CreditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-credit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    open();
  }
  void TearDown() override {
    door_.reset();
    book_.reset();
    std::filesystem::remove_all(folder_);
  }
  void open() {
    door_.reset();
    book_ = std::make_unique<CreditBook>(folder_ / "credit.json", [this] { return now_; });
    door_ = std::make_unique<CreditDoor>(*book_, [this] { return now_; });
  }
  // A request as the app signs it: label, method, path, time and the body's hash, LF-joined.
  CreditRequest signedBy(const TestKey& key, const std::string& op, const base::OrderedJson& body,
                         std::int64_t time) {
    CreditRequest request{"POST", "/tirls/" + op,     key.keyBase64(), std::to_string(time),
                          {},     base::compact(body)};
    const std::string text = "zelko-tirls v1\nPOST\n" + request.path + "\n" + request.time + "\n" +
                             crypto::sha256Hex(request.body);
    request.sig = key.signBase64(base::bytesOf(text));
    return request;
  }
  CreditAnswer send(const TestKey& from, const TestKey& to, std::int64_t n, const std::string& id) {
    return door_->answer(signedBy(from, "send", {{"to", to.id()}, {"tirls", n}, {"id", id}}, ++time_));
  }

  std::filesystem::path folder_;
  std::int64_t now_ = 1'800'000'000'000;
  std::int64_t time_ = now_;
  std::unique_ptr<CreditBook> book_;
  std::unique_ptr<CreditDoor> door_;
  TestKey ada_, bob_, eve_;
  const std::string id1_ = std::string(31, '0') + "1";
};

TEST_F(CreditTest, NewAccountsStartAtZeroAndCannotSend) {
  base::OrderedJson fields;
  book_->fields(ada_.id(), fields);
  EXPECT_EQ(fields, (base::OrderedJson{{"n", 0},
                                       {"special", base::OrderedJson::array()},
                                       {"show", ""},
                                       {"owned", base::OrderedJson::array()},
                                       {"packs", base::OrderedJson::array()}}));
  const auto answer = send(ada_, bob_, 1, id1_);
  EXPECT_EQ(answer.body["ok"], false);
  EXPECT_EQ(answer.body["error"], "short");
}

TEST_F(CreditTest, SendMovesCreditOnceAndItsReceiptSurvivesARestart) {
  ASSERT_EQ(book_->give("admin", ada_.id(), 10, "welcome"), 10);
  auto answer = send(ada_, bob_, 3, id1_);
  ASSERT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.body["ok"], true);
  EXPECT_EQ(answer.body["n"], 7);
  EXPECT_EQ(
      answer.body["receipt"],
      (base::OrderedJson{{"id", id1_}, {"from", ada_.id()}, {"to", bob_.id()}, {"tirls", 3}, {"at", now_}}));
  // The retry of a send whose answer was lost gets the same receipt and moves nothing more.
  EXPECT_EQ(send(ada_, bob_, 3, id1_).body["n"], 7);
  EXPECT_EQ(send(ada_, bob_, 4, id1_).body["error"], "id_taken");

  open();
  EXPECT_EQ(book_->holder(ada_.id())->n, 7);
  EXPECT_EQ(book_->holder(bob_.id())->n, 3);
  auto receipt = door_->answer(signedBy(bob_, "receipt", {{"id", id1_}}, ++time_));
  EXPECT_EQ(receipt.body["receipt"]["tirls"], 3);
  // Someone who is neither end learns nothing of it.
  receipt = door_->answer(signedBy(eve_, "receipt", {{"id", id1_}}, ++time_));
  EXPECT_EQ(receipt.body, (base::OrderedJson{{"ok", true}}));
}

TEST_F(CreditTest, BadlySignedStaleReplayedAndMalformedRequestsMoveNothing) {
  book_->give("admin", ada_.id(), 50, "");
  auto good = signedBy(ada_, "send", {{"to", bob_.id()}, {"tirls", 1}, {"id", id1_}}, now_);
  auto otherBody = good;
  otherBody.body = base::compact(base::OrderedJson{{"to", bob_.id()}, {"tirls", 50}, {"id", id1_}});
  auto otherPath = good;
  otherPath.path = "/x/tirls/send";
  auto otherKey = good;
  otherKey.key = eve_.keyBase64();
  auto noSig = good;
  noSig.sig = "";
  auto get = good;
  get.method = "GET";
  const struct {
    const char* what;
    CreditRequest request;
    unsigned status;
    const char* error;
  } cases[] = {
      {"body changed", otherBody, 401, "unsigned"},
      {"path changed", otherPath, 401, "unsigned"},
      {"another key", otherKey, 401, "unsigned"},
      {"no signature", noSig, 401, "unsigned"},
      {"not a POST", get, 405, "method"},
      {"old", signedBy(ada_, "send", {{"to", bob_.id()}, {"tirls", 1}, {"id", id1_}}, now_ - 700'000), 401,
       "stale"},
      {"not JSON", signedBy(ada_, "send", base::OrderedJson::array(), now_ + 1), 400, "unreadable"},
      {"amount a text", signedBy(ada_, "send", {{"to", bob_.id()}, {"tirls", "1"}, {"id", id1_}}, now_ + 2),
       400, "unreadable"},
      {"id upper case",
       signedBy(ada_, "send", {{"to", bob_.id()}, {"tirls", 1}, {"id", std::string(32, 'A')}}, now_ + 3), 400,
       "unreadable"},
      {"too much at once",
       signedBy(ada_, "send", {{"to", bob_.id()}, {"tirls", 101}, {"id", id1_}}, now_ + 4), 200, "amount"},
      {"to oneself", signedBy(ada_, "send", {{"to", ada_.id()}, {"tirls", 1}, {"id", id1_}}, now_ + 5), 200,
       "self"},
  };
  for (const auto& c : cases) {
    const auto answer = door_->answer(c.request);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.body["ok"], false) << c.what;
    EXPECT_EQ(answer.body["error"], c.error) << c.what;
  }
  EXPECT_EQ(book_->holder(ada_.id())->n, 50);
  auto fresh = signedBy(ada_, "send", {{"to", bob_.id()}, {"tirls", 1}, {"id", id1_}}, now_ + 10);
  EXPECT_EQ(door_->answer(fresh).body["ok"], true);
  EXPECT_EQ(door_->answer(fresh).body["error"], "replay");
  EXPECT_EQ(book_->holder(ada_.id())->n, 49);
  // Two of the account's clients asking in the same millisecond are two requests.
  EXPECT_EQ(door_->answer(signedBy(ada_, "receipt", {{"id", id1_}}, now_ + 20)).status, 200u);
  EXPECT_EQ(door_->answer(signedBy(ada_, "receipt", {{"id", std::string(32, 'f')}}, now_ + 20)).status, 200u);
}

TEST_F(CreditTest, GrantsAreBoundedLoggedAndWaitAsGiftsUntilSeen) {
  EXPECT_FALSE(book_->give("admin", ada_.id(), 0, ""));
  EXPECT_FALSE(book_->give("admin", ada_.id(), -1, ""));
  EXPECT_FALSE(book_->give("admin", ada_.id(), CreditBook::kMostGrant + 1, ""));
  EXPECT_EQ(book_->give("admin", ada_.id(), 5, "thanks"), 5);
  EXPECT_TRUE(book_->mark("admin", "badge", ada_.id(), "early", true));
  open();
  const auto gifts = book_->giftsOf(ada_.id());
  ASSERT_EQ(gifts.size(), 2u);
  EXPECT_EQ(gifts[0]["tirls"], 5);
  EXPECT_EQ(gifts[1]["badge"], "early");
  EXPECT_EQ(book_->log().size(), 2u);
  book_->seen(ada_.id(), {gifts[0]["g"].get<std::string>()});
  open();
  EXPECT_EQ(book_->giftsOf(ada_.id()).size(), 1u);
  EXPECT_TRUE(book_->show(ada_.id(), "early"));
  EXPECT_FALSE(book_->show(ada_.id(), "other"));
}

}  // namespace
}  // namespace relay::testing
