#include "relay/directory/user_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "relay/hub/tests/test_keys.h"

namespace relay::testing {
namespace {

class UserDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-directory-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    open();
  }
  void TearDown() override {
    directory_.reset();
    std::filesystem::remove_all(folder_);
  }
  void open() {
    directory_ = std::make_unique<UserDirectory>(folder_, [this] { return now_; });
  }
  static ServiceAsker askerOf(const TestKey& key) {
    return ServiceAsker{key.id(), key.keyBase64(), "", "192.0.2.1"};
  }
  base::OrderedJson ask(const TestKey& key, const base::Json& request) {
    return directory_->answer(askerOf(key), request).value_or(base::OrderedJson());
  }

  std::filesystem::path folder_;
  std::int64_t now_ = 1'800'000'000'000;
  std::unique_ptr<UserDirectory> directory_;
  TestKey ada_, bob_;
};

TEST_F(UserDirectoryTest, UsernameRules) {
  const struct {
    const char* name;
    bool good;
  } cases[] = {{"ada", true},
               {"a.b_c9", true},
               {"ab", false},
               {"_ada", false},
               {".ada", false},
               {"a..b", false},
               {"ada!", false},
               {"twentycharacters1234", true},
               {"twentyonecharacters12", false},
               {"Ada", false}};
  for (const auto& c : cases)
    EXPECT_EQ(UserDirectory::goodUsername(c.name), c.good) << c.name;
  EXPECT_EQ(UserDirectory::tidy("  @@Ada.B "), "ada.b");
  EXPECT_EQ(UserDirectory::nameKeyOf("ada"), crypto::sha256Hex("zelko-name v1|ada"));
}

TEST_F(UserDirectoryTest, ClaimLookUpReleaseAndRestart) {
  EXPECT_EQ(ask(ada_, {{"dir", "claim"}, {"name", "@Ada"}}),
            (base::OrderedJson{{"dir", "claim"}, {"ok", true}, {"name", "ada"}}));
  EXPECT_EQ(ask(bob_, {{"dir", "claim"}, {"name", "ada"}}),
            (base::OrderedJson{{"dir", "claim"}, {"ok", false}, {"err", "taken"}}));
  EXPECT_EQ(ask(bob_, {{"dir", "claim"}, {"name", "a"}})["err"], "bad");
  EXPECT_EQ(ask(bob_, {{"dir", "claim"}, {"name", 7}})["err"], "bad");
  EXPECT_EQ(ask(ada_, {{"dir", "name"}}),
            (base::OrderedJson{{"dir", "name"}, {"k", UserDirectory::nameKeyOf("ada")}, {"n", "ada"}}));
  EXPECT_EQ(ask(bob_, {{"dir", "name"}}), (base::OrderedJson{{"dir", "name"}}));

  open();
  EXPECT_EQ(
      ask(bob_, {{"dir", "whois"}, {"name", "ADA"}}),
      (base::OrderedJson{{"dir", "whois"}, {"name", "ada"}, {"id", ada_.id()}, {"key", ada_.keyBase64()}}));
  // A second claim moves the account to the new name and frees the old one.
  ask(ada_, {{"dir", "claim"}, {"name", "ada2"}});
  EXPECT_EQ(ask(bob_, {{"dir", "whois"}, {"name", "ada"}})["none"], true);
  EXPECT_EQ(ask(ada_, {{"dir", "release"}}), (base::OrderedJson{{"dir", "released"}, {"ok", true}}));
  open();
  EXPECT_EQ(ask(bob_, {{"dir", "whois"}, {"name", "ada2"}})["none"], true);
  EXPECT_EQ(ask(bob_, {{"dir", "claim"}, {"name", "ada2"}})["ok"], true);
}

TEST_F(UserDirectoryTest, ListingWatchAndForgetting) {
  EXPECT_EQ(ask(ada_, {{"dir", "listed"}, {"on", true}}),
            (base::OrderedJson{{"dir", "listed"}, {"on", true}}));
  EXPECT_EQ(ask(ada_, {{"dir", "hello"}})["listed"], true);
  const std::string key(64, 'a');
  EXPECT_FALSE(directory_->answer(askerOf(ada_), {{"dir", "watch"}, {"add", {key, std::string(64, 'b')}}}));
  directory_->answer(askerOf(ada_), {{"dir", "watch"}, {"remove", {std::string(64, 'b')}}});
  open();
  EXPECT_EQ(directory_->entry(ada_.id())->watch, std::vector<std::string>{key});
  EXPECT_EQ(ask(ada_, {{"dir", "forget"}}), (base::OrderedJson{{"dir", "forgotten"}}));
  EXPECT_TRUE(directory_->entry(ada_.id())->watch.empty());
  EXPECT_EQ(ask(ada_, {{"dir", "hello"}})["listed"], false);
}

TEST_F(UserDirectoryTest, KeptDataCopyIsKeptPerAccount) {
  EXPECT_EQ(ask(ada_, {{"dir", "curl-kept"}}), (base::OrderedJson{{"dir", "curl-kept"}}));
  EXPECT_EQ(ask(ada_, {{"dir", "curl-keep"}, {"blob", "c2VhbGVk"}}),
            (base::OrderedJson{{"dir", "curl-keep"}}));
  EXPECT_EQ(ask(ada_, {{"dir", "curl-keep"}, {"blob", std::string(40'000, 'A')}})["err"],
            "That request can't be read.");
  EXPECT_EQ(ask(ada_, {{"dir", "curl-keep"}, {"blob", "not base64!"}})["err"], "That request can't be read.");
  open();
  EXPECT_EQ(ask(ada_, {{"dir", "curl-kept"}})["blob"], "c2VhbGVk");
  EXPECT_FALSE(ask(bob_, {{"dir", "curl-kept"}}).contains("blob"));
  EXPECT_EQ(ask(ada_, {{"dir", "kept"}}), (base::OrderedJson{{"dir", "kept"}}));
}

TEST_F(UserDirectoryTest, MalformedAndOversizedRequests) {
  base::Json tooMany = base::Json::array();
  for (int i = 0; i < 401; ++i)
    tooMany.push_back(std::string(64, 'c'));
  const struct {
    base::Json request;
    const char* err;
  } cases[] = {
      {{{"dir", "listed"}, {"on", "yes"}}, "That request can't be read."},
      {{{"dir", "watch"}, {"add", "x"}}, "That request can't be read."},
      {{{"dir", "watch"}, {"add", {"not a key"}}}, "That request can't be read."},
      {{{"dir", "watch"}, {"add", tooMany}}, "That request can't be read."},
      {{{"dir", "whois"}}, "That request can't be read."},
      {{{"dir", "whois"}, {"name", std::string(65, 'a')}}, "That request can't be read."},
      {{{"dir", "link"}, {"p", "discord"}}, "This server can't link outside accounts or phone numbers."},
  };
  for (const auto& c : cases) {
    const auto answer = ask(ada_, c.request);
    EXPECT_EQ(answer["dir"], "err") << c.request.dump();
    EXPECT_EQ(answer["about"], c.request["dir"]) << c.request.dump();
    EXPECT_EQ(answer["err"], c.err) << c.request.dump();
  }
  EXPECT_EQ(ask(ada_, {{"dir", "link"}, {"p", "discord"}})["p"], "discord");
  EXPECT_TRUE(directory_->entry(ada_.id()) == nullptr || directory_->entry(ada_.id())->watch.empty());
}

TEST_F(UserDirectoryTest, LookupsAreBoundedPerHour) {
  for (int i = 0; i < UserDirectory::kLookupsPerHour; ++i)
    ASSERT_EQ(ask(bob_, {{"dir", "whois"}, {"name", "someone"}})["dir"], "whois");
  EXPECT_EQ(ask(bob_, {{"dir", "whois"}, {"name", "someone"}})["err"],
            "Too many lookups. Try again in an hour.");
  EXPECT_EQ(ask(ada_, {{"dir", "whois"}, {"name", "someone"}})["dir"], "whois");
  now_ += 3'600'000;
  EXPECT_EQ(ask(bob_, {{"dir", "whois"}, {"name", "someone"}})["dir"], "whois");
}

}  // namespace
}  // namespace relay::testing
