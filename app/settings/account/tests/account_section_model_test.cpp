#include "app/settings/account/account_section_model.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

constexpr const char* kAddress = "0x52908400098527886E0F7030069857D2E4169EE7";

TEST(AccountSection, AnAdoptedComputerPointsAtThePhonesAccount) {
  AccountFacts facts;
  facts.paired = true;
  facts.phoneAddress = kAddress;
  auto spec = accountSectionOf(facts);
  ASSERT_EQ(spec.rows.size(), 3u);
  EXPECT_EQ(spec.rows[0].detail, "The account your phone is in, 0x5290\u20269EE7");
  EXPECT_EQ(spec.rows[0].action, AccountAction::signIn);
  EXPECT_EQ(spec.rows[2].title, "Sign in to your Corvel account");
  facts.phoneUsername = "ada";
  spec = accountSectionOf(facts);
  EXPECT_EQ(spec.rows[0].detail, "@ada, the account your phone is in");
  EXPECT_EQ(spec.rows[0].action, AccountAction::signInAsPhone);
  EXPECT_EQ(spec.rows[2].title, "Sign in to another account");
  EXPECT_FALSE(spec.header);
}

TEST(AccountSection, WithoutAccountOnAPhoneAndSignedOutElsewhere) {
  AccountFacts facts;
  facts.signedOutElsewhere = true;
  const auto spec = accountSectionOf(facts);
  EXPECT_EQ(spec.header.value_or(""), "This device was signed out of your account from another device.");
  ASSERT_EQ(spec.rows.size(), 2u);
  EXPECT_EQ(spec.rows[0].detail, "A password and 12 recovery words");
  EXPECT_EQ(spec.rows[1].title, "Sign in to an account");
}

TEST(AccountSection, WithAnAccountAndTheRelayWithoutIt) {
  AccountFacts facts;
  facts.address = kAddress;
  auto spec = accountSectionOf(facts);
  ASSERT_EQ(spec.rows.size(), 5u);
  EXPECT_EQ(spec.rows[0].detail, "0x5290\u20269EE7");
  EXPECT_TRUE(spec.rows[0].copy);
  EXPECT_EQ(spec.rows[1].title, "Change password");
  EXPECT_EQ(spec.rows[2].detail, "After your password");
  facts.noPasswordYet = true;
  facts.notOnRelay = true;
  spec = accountSectionOf(facts);
  EXPECT_EQ(spec.rows[0].key, "account-list-again");
  EXPECT_EQ(spec.rows[2].title, "Set a password");
  EXPECT_EQ(spec.rows[3].detail, "");
  EXPECT_FALSE(spec.note.empty());
}

TEST(AccountSection, SignOutTitlesAddTheRelaySentenceWhereItBelongs) {
  EXPECT_TRUE(signOutTitle(true, false, true).ends_with("unless you delete everything here."));
  EXPECT_TRUE(signOutTitle(false, false, true).ends_with("stays."));
  EXPECT_TRUE(signOutTitle(false, true, true).ends_with("come back when you sign in again."));
  EXPECT_TRUE(signOutTitle(false, false, false).ends_with("stay on this phone."));
}

}  // namespace
}  // namespace settings
