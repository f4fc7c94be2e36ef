#include "relay/accounts/kept_services.h"

#include "base/failure.h"
#include "base/private_file.h"
#include "relay/accounts/tests/account_test_support.h"
#include "relay/hub/tests/hub_fixture.h"

namespace relay::testing {
namespace {

class KeptServicesTest : public HubFixture {
 protected:
  void TearDown() override {
    hub_.reset();
    kept_.reset();
    HubFixture::TearDown();
  }
  // A hub with the services over the test folder; called again, it is the relay after a restart.
  void start() {
    hub_.reset();
    kept_ = std::make_unique<KeptServices>(
        folder(), [this] { return clock_.now(); }, std::vector<std::string>{admin_.keyBase64()});
    HubConfig config;
    config.services = kept_.get();
    makeHub(config);
  }

  std::unique_ptr<KeptServices> kept_;
  TestKey admin_, ada_, bob_;
};

TEST_F(KeptServicesTest, AccountAndDirectoryRequestsAreAnsweredOverTheHubLink) {
  start();
  auto ada = signIn(ada_);
  WalletKey wallet;
  ada->say(signedRequest("acct-put", "put", wallet, ada_.id(), clock_.now(),
                         putFields(wallet, ada_, sealedWithPassword())));
  EXPECT_EQ(ada->lastText(), (base::Json{{"dir", "acct-put"}}));
  ada->say(base::Json{{"dir", "claim"}, {"name", "ada"}});
  EXPECT_EQ(ada->lastText()["ok"], true);

  start();
  auto bob = signIn(bob_);
  bob->say(base::Json{{"dir", "acct-find"}, {"name", "ada"}});
  EXPECT_EQ(bob->lastText()["kdf"]["m"], 65536);
  bob->say(base::Json{{"dir", "whois"}, {"name", "ada"}});
  EXPECT_EQ(bob->lastText()["id"], ada_.id());
  // Requests none of the services answer keep the hub's own sentences.
  bob->say(base::Json{{"dir", "invites"}});
  EXPECT_EQ(bob->lastText()["err"], "This server keeps no invites.");
  bob->say(base::Json{{"dir", "whatever"}});
  EXPECT_EQ(bob->lastText()["err"], "This server keeps no handles.");
}

TEST_F(KeptServicesTest, OnlyAdministratorsGrantAndGrantsReachTheAccount) {
  start();
  auto ada = signIn(ada_);
  ada->say(base::Json{{"dir", "claim"}, {"name", "ada"}});
  ada->say(base::Json{{"dir", "admin-login"}, {"user", "root"}, {"pass", "root"}});
  EXPECT_EQ(ada->lastText(), (base::Json{{"dir", "admin"}, {"ok", false}, {"err", "That isn't right."}}));
  ada->say(base::Json{{"dir", "admin-give"}, {"to", ada_.id()}, {"tirls", 100}, {"why", "me"}});
  EXPECT_EQ(ada->lastText()["ok"], false);

  auto admin = signIn(admin_);
  admin->say(base::Json{{"dir", "admin-login"}, {"user", ""}, {"pass", ""}});
  EXPECT_EQ(admin->lastText(), (base::Json{{"dir", "admin"}, {"ok", true}}));
  admin->say(base::Json{{"dir", "admin-give"}, {"to", "@Ada"}, {"tirls", 20}, {"why", "welcome"}});
  EXPECT_EQ(admin->lastText(), (base::Json{{"dir", "admin-give"}, {"ok", true}, {"n", 20}}));
  admin->say(base::Json{{"dir", "admin-badge"}, {"to", ada_.id()}, {"badge", "early"}, {"on", true}});
  EXPECT_EQ(admin->lastText()["ok"], true);
  admin->say(base::Json{{"dir", "admin-give"}, {"to", "nobody"}, {"tirls", 1}});
  EXPECT_EQ(admin->lastText()["err"], "There is no such account here.");
  admin->say(base::Json{{"dir", "admin-users"}});
  EXPECT_EQ(admin->lastText()["list"][0]["tirls"], 20);
  admin->say(base::Json{{"dir", "admin-log"}});
  EXPECT_EQ(admin->lastText()["list"].size(), 2u);

  start();
  ada = signIn(ada_);
  ada->say(base::Json{{"dir", "hello"}});
  const auto texts = ada->texts();
  const auto& hello = texts[texts.size() - 2];
  EXPECT_EQ(hello["dir"], "hello");
  EXPECT_EQ(hello["n"], 20);
  EXPECT_EQ(hello["special"], base::Json::array({"early"}));
  const auto& gifts = texts.back();
  EXPECT_EQ(gifts["dir"], "tirls-gifts");
  ASSERT_EQ(gifts["list"].size(), 2u);
  ada->say(base::Json{{"dir", "tirls-seen"}, {"ids", {gifts["list"][0]["g"], gifts["list"][1]["g"]}}});
  ada->say(base::Json{{"dir", "showcase"}, {"badge", "early"}});
  EXPECT_EQ(ada->lastText()["show"], "early");
  ada->say(base::Json{{"dir", "tirls?"}});
  EXPECT_EQ(ada->lastText()["dir"], "tirls");
  EXPECT_TRUE(kept_->credit().giftsOf(ada_.id()).empty());
}

TEST_F(KeptServicesTest, AdministratorsFileIsReadStrictly) {
  const auto file = folder() / "admins.txt";
  base::writePrivateFile(file, "# the relay's administrators\n\n " + admin_.keyBase64() + " \n");
  EXPECT_EQ(KeptServices::readAdmins(file), std::vector<std::string>{admin_.keyBase64()});
  base::writePrivateFile(file, "not a key\n");
  EXPECT_THROW(KeptServices::readAdmins(file), zelko::Failure);
  EXPECT_THROW(KeptServices::readAdmins(folder() / "missing"), zelko::Failure);
}

}  // namespace
}  // namespace relay::testing
