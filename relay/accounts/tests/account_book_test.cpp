#include "relay/accounts/account_book.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/failure.h"
#include "base/private_file.h"
#include "relay/accounts/tests/account_test_support.h"

namespace relay::testing {
namespace {

class AccountBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-accounts-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    open();
  }
  void TearDown() override {
    book_.reset();
    std::filesystem::remove_all(folder_);
  }
  void open() {
    book_ = std::make_unique<AccountBook>(
        folder_, [this] { return now_; },
        [this](const std::string& name) -> std::optional<std::string> {
          if (name == "ada") return identity_.id();
          return std::nullopt;
        });
  }
  base::OrderedJson ask(const base::Json& request) { return book_->answer(asker_, request); }
  base::Json put(std::int64_t at, const std::string& pw = sealedWithPassword()) {
    return signedRequest("acct-put", "put", wallet_, asker_.id, at, putFields(wallet_, identity_, pw));
  }

  std::filesystem::path folder_;
  std::int64_t now_ = 1'800'000'000'000;
  WalletKey wallet_;
  TestKey identity_;
  TestKey device_;
  ServiceAsker asker_{device_.id(), device_.keyBase64(), "desk", "198.51.100.7"};
  std::unique_ptr<AccountBook> book_;
};

TEST_F(AccountBookTest, AddressesAreTheWalletAddressesOfKnownKeys) {
  // Private keys 1 and 0x0123…0123 and their well-known wallet addresses.
  base::Bytes one(32, 0);
  one[31] = 1;
  EXPECT_EQ(WalletKey(one).address(), "0x7e5f4552091a69125d5dfcb7b8c2659029395bdf");
  auto other = *base::fromHex("0123456789012345678901234567890123456789012345678901234567890123");
  EXPECT_EQ(WalletKey(other).address(), "0x14791697260e4c9a71f18484c9f997b308e59325");
  const std::string sig = WalletKey(other).signHex("hello");
  EXPECT_EQ(walletSigner("hello", sig), "0x14791697260e4c9a71f18484c9f997b308e59325");
  EXPECT_NE(walletSigner("hellO", sig), "0x14791697260e4c9a71f18484c9f997b308e59325");
}

TEST_F(AccountBookTest, BackupIsPutFoundAndFetchedAndSurvivesARestart) {
  const auto first = put(now_);
  EXPECT_EQ(ask(first)["dir"], "acct-put");
  const auto seed = ask(signedRequest("acct-seed", "seed", wallet_, asker_.id, now_ + 1));
  EXPECT_EQ(seed["blob"], "{\"v\":1,\"k\":\"seed\",\"c\":\"c2VlZA==\"}");
  EXPECT_EQ(seed["pw"], sealedWithPassword());

  open();
  const auto found = ask(base::Json{{"dir", "acct-find"}, {"name", "@Ada "}});
  EXPECT_EQ(found["phone"], false);
  EXPECT_EQ(
      base::Json::parse(found["kdf"].dump()),
      (base::Json{
          {"v", 1}, {"k", "argon2id"}, {"m", 65536}, {"t", 3}, {"p", 1}, {"s", "AAECAwQFBgcICQoLDA0ODw=="}}));
  EXPECT_EQ(ask(base::Json{{"dir", "acct-find"}, {"name", "bob"}})["none"], true);

  const auto got = ask(base::Json{{"dir", "acct-get"}, {"name", "ada"}, {"auth", PasswordProof{}.auth}});
  EXPECT_EQ(got["blob"], sealedWithPassword());
  EXPECT_EQ(got["a"], wallet_.address());
  const auto wrong = ask(base::Json{{"dir", "acct-get"}, {"name", "ada"}, {"auth", std::string(64, 'b')}});
  EXPECT_EQ(wrong["err"], "That password isn't right.");
  // The replayed put is refused even after the restart; another request made in the same millisecond
  // is a request of its own.
  EXPECT_EQ(ask(first)["err"], "That request is out of date. Try again.");
  EXPECT_EQ(ask(signedRequest("acct-seed", "seed", wallet_, asker_.id, now_))["dir"], "acct-seed");
  // Once the window is past the request is too old to be taken anyway, and is forgotten.
  now_ += AccountBook::kSkewMs + 2;
  EXPECT_EQ(ask(first)["err"], "That request is out of date. Try again.");
  ask(signedRequest("acct-seed", "seed", wallet_, asker_.id, now_));
  EXPECT_EQ(book_->find(wallet_.address())->recent.size(), 1u);
}

TEST_F(AccountBookTest, SignedRequestsAreCheckedBeforeAnythingIsKept) {
  WalletKey stranger;
  auto forged = put(now_);
  forged["sig"] = stranger.signHex(forged["body"].get<std::string>());
  auto elsewhere = signedRequest("acct-put", "put", wallet_, TestKey().id(), now_,
                                 putFields(wallet_, identity_, sealedWithPassword()));
  auto flipped = put(now_);
  std::string sig = flipped["sig"];
  sig[129] = sig[129] == '1' ? '2' : '1';
  flipped["sig"] = sig;
  auto badBind = put(now_);
  auto fields = putFields(wallet_, identity_, sealedWithPassword());
  fields["bind"] =
      identity_.signBase64(base::bytesOf("zelko-account bind v1|0x0000000000000000000000000000000000000000"));
  badBind = signedRequest("acct-put", "put", wallet_, asker_.id, now_, fields);
  auto otherKey = putFields(wallet_, identity_, sealedWithPassword());
  otherKey["id"] = TestKey().id();
  const struct {
    const char* what;
    base::Json request;
    const char* err;
  } cases[] = {
      {"another wallet signed", forged, "That request isn't signed by this account."},
      {"sent under another relay id", elsewhere, "That request isn't signed by this account."},
      {"signature damaged", flipped, "That request isn't signed by this account."},
      {"too old", put(now_ - 700'000), "That request is out of date. Try again."},
      {"from the future", put(now_ + 700'000), "That request is out of date. Try again."},
      {"bind over another address", badBind, "That identity isn't bound to this account."},
      {"id not of the key", signedRequest("acct-put", "put", wallet_, asker_.id, now_, otherKey),
       "That request can't be read."},
      {"wrong op", signedRequest("acct-put", "seed", wallet_, asker_.id, now_),
       "That request can't be read."},
      {"backup too large", put(now_, sealedWithPassword(std::string(40'000, 'A'))),
       "That request can't be read."},
      {"no body", base::Json{{"dir", "acct-seed"}, {"sig", "00"}}, "That request can't be read."},
      {"body not JSON", base::Json{{"dir", "acct-seed"}, {"body", "{"}, {"sig", std::string(130, '0')}},
       "That request can't be read."},
      {"body a list", base::Json{{"dir", "acct-seed"}, {"body", "[1]"}, {"sig", std::string(130, '0')}},
       "That request can't be read."},
      {"hello without device", base::Json{{"dir", "acct-hello"}, {"a", wallet_.address()}},
       "That request can't be read."},
      {"hello with a bad address", base::Json{{"dir", "acct-hello"}, {"a", "0x12"}, {"d", "x"}},
       "That request can't be read."},
      {"get with a short auth", base::Json{{"dir", "acct-get"}, {"name", "ada"}, {"auth", "ab"}},
       "That request can't be read."},
      {"codes", base::Json{{"dir", "acct-text"}, {"name", "ada"}, {"number", "+1"}},
       "This server doesn't text sign-in codes."},
  };
  for (const auto& c : cases) {
    const auto answer = ask(c.request);
    EXPECT_EQ(answer["dir"], "err") << c.what;
    EXPECT_EQ(answer["about"], c.request["dir"]) << c.what;
    EXPECT_EQ(answer["err"], c.err) << c.what;
  }
  EXPECT_EQ(book_->find(wallet_.address()), nullptr);
  EXPECT_EQ(ask(signedRequest("acct-seed", "seed", wallet_, asker_.id, now_))["none"], true);
}

TEST_F(AccountBookTest, DevicesAreListedRemovedWithProofAndBounded) {
  auto devices = [&](std::int64_t at, const base::OrderedJson& extra) {
    return ask(signedRequest("acct-devices", "devices", wallet_, asker_.id, at, extra));
  };
  const auto added =
      devices(now_, {{"add", {{"d", "desk-1"}, {"n", "Desk"}, {"p", "linux"}, {"h", asker_.id}}}});
  ASSERT_EQ(added["list"].size(), 1u);
  EXPECT_EQ(added["list"][0]["n"], "Desk");
  EXPECT_EQ(added["list"][0]["at"], now_);

  auto hello =
      ask(base::Json{{"dir", "acct-hello"}, {"a", wallet_.address()}, {"d", "desk-1"}, {"h", asker_.id}});
  EXPECT_EQ(hello, (base::OrderedJson{{"dir", "acct-hello"}, {"known", true}, {"hm", true}, {"n", "Desk"}}));

  // Someone else may not take the device off without the account's signature.
  ServiceAsker other{TestKey().id(), "", "", "203.0.113.9"};
  EXPECT_EQ(book_->answer(
                other, base::Json{{"dir", "acct-leave"}, {"a", wallet_.address()}, {"d", "desk-1"}})["dir"],
            "err");

  const auto removal = signedRequest("acct-devices", "devices", wallet_, asker_.id, now_ + 5,
                                     base::OrderedJson{{"remove", "desk-1"}});
  EXPECT_TRUE(ask(removal)["list"].empty());
  open();
  hello = ask(base::Json{{"dir", "acct-hello"}, {"a", wallet_.address()}, {"d", "desk-1"}});
  EXPECT_EQ(hello["known"], false);
  EXPECT_EQ(hello["removed"]["sig"], removal["sig"]);
  EXPECT_EQ(ask(removal)["err"], "That request is out of date. Try again.");

  for (std::size_t i = 0; i < AccountBook::kMostDevices; ++i)
    devices(now_ + 10 + static_cast<std::int64_t>(i),
            {{"add", {{"d", "d" + std::to_string(i)}, {"n", "n"}, {"p", "p"}}}});
  EXPECT_EQ(devices(now_ + 100, {{"add", {{"d", "one-more"}, {"n", "n"}, {"p", "p"}}}})["err"],
            "This account holds as many devices as it can.");
}

TEST_F(AccountBookTest, PasswordGuessesAndRequestsAreBoundedPerHour) {
  ask(put(now_));
  for (int i = 0; i < 10; ++i)
    ask(base::Json{{"dir", "acct-get"}, {"name", "ada"}, {"auth", std::string(64, 'b')}});
  // Even the right password waits once the name's guesses are used up.
  EXPECT_EQ(ask(base::Json{{"dir", "acct-get"}, {"name", "ada"}, {"auth", PasswordProof{}.auth}})["err"],
            "Too many tries. Try again in an hour.");
  now_ += 3'600'000;
  EXPECT_EQ(ask(base::Json{{"dir", "acct-get"}, {"name", "ada"}, {"auth", PasswordProof{}.auth}})["dir"],
            "acct-get");

  // Requests someone else signed do not spend the account's hour.
  WalletKey stranger;
  for (int i = 0; i < 150; ++i) {
    auto forged = signedRequest("acct-seed", "seed", wallet_, asker_.id, now_ + 1 + i);
    forged["sig"] = stranger.signHex(forged["body"].get<std::string>());
    ASSERT_EQ(ask(forged)["err"], "That request isn't signed by this account.");
  }
  int busy = 0;
  for (int i = 0; i < 200; ++i)
    if (ask(signedRequest("acct-seed", "seed", wallet_, asker_.id, now_ + 1 + i))["err"] ==
        "Too many account requests. Try again in an hour.")
      ++busy;
  EXPECT_EQ(busy, 200 - 120);
}

TEST_F(AccountBookTest, ADamagedRecordStopsTheBookInsteadOfBeingOverwritten) {
  ask(put(now_));
  const auto file = folder_ / (wallet_.address().substr(2) + ".json");
  ASSERT_TRUE(std::filesystem::exists(file));
  base::writePrivateFile(folder_ / (wallet_.address().substr(2) + ".json.tmp-abc"), std::string("{half"));
  book_.reset();
  open();
  EXPECT_FALSE(std::filesystem::exists(folder_ / (wallet_.address().substr(2) + ".json.tmp-abc")));
  base::writePrivateFile(file, std::string("{\"address\": "));
  book_.reset();
  EXPECT_THROW(open(), zelko::Failure);
}

TEST_F(AccountBookTest, MoveNeedsBothKeysAndIsShownToTheOldDevices) {
  ask(put(now_));
  WalletKey fresh;
  base::OrderedJson body{{"op", "move"},    {"a", wallet_.address()}, {"to", fresh.address()},
                         {"by", asker_.id}, {"at", now_ + 1},         {"move", {{"v", 1}}}};
  const std::string text = base::compact(body);
  const base::Json onlyOld{
      {"dir", "acct-move"}, {"body", text}, {"sig", wallet_.signHex(text)}, {"sig2", wallet_.signHex(text)}};
  EXPECT_EQ(ask(onlyOld)["err"], "That request isn't signed by this account.");
  const base::Json both{
      {"dir", "acct-move"}, {"body", text}, {"sig", wallet_.signHex(text)}, {"sig2", fresh.signHex(text)}};
  // The statement inside is checked by the move ledger's own rules; this one is no statement.
  EXPECT_EQ(ask(both)["err"], "That move can't be checked.");
}

}  // namespace
}  // namespace relay::testing
