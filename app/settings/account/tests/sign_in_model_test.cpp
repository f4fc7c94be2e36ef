#include "app/settings/account/sign_in_model.h"

#include <gtest/gtest.h>

#include "app/net/account/account_error.h"

namespace settings {
namespace {

constexpr const char* kOwnRelay = "wss://relay.example.org:8443/hub";

TEST(SignInTexts, TheDefaultHubIsShortAndAnOwnRelayIsNamedWithItsPort) {
  const std::string hub = defaultHubAddress();
  EXPECT_TRUE(isDefaultHub(hub));
  EXPECT_EQ(noAccountWords(hub), "No account has that username.");
  EXPECT_EQ(noBackupHereWords(hub), "");
  EXPECT_FALSE(signInRelayWords(hub));

  EXPECT_FALSE(isDefaultHub(kOwnRelay));
  EXPECT_EQ(relayHostOf(kOwnRelay), "relay.example.org:8443");
  EXPECT_EQ(relayHostOf("wss://relay.example.org/hub"), "relay.example.org");
  EXPECT_EQ(relayHostOf("not an address"), "not an address");
  EXPECT_EQ(noAccountWords(kOwnRelay),
            "No account has that username on relay.example.org:8443. If yours was made on Corvel's relay or "
            "another, sign in there: go back to it first in Settings \u203a Routes.");
  EXPECT_EQ(noBackupHereWords(kOwnRelay).rfind(" (relay.example.org:8443; if your account", 0), 0u);
  const auto words = signInRelayWords(kOwnRelay);
  ASSERT_TRUE(words);
  EXPECT_EQ(words->rfind("You are signing in on ", 0), 0u);
  EXPECT_EQ(words->find("Your own relay: "), std::string::npos);
}

TEST(SignInChecks, UsernameAndPasswordInTheirOrder) {
  EXPECT_EQ(SignInChecks::usernameOf(" @Ada_Lovelace "), "ada_lovelace");
  struct Case {
    std::string username, password, code;
    bool needsCode;
    std::optional<std::string> problem;
  } cases[] = {
      {"x", "", "", false, "That isn't a username."},
      {"ada", "", "", false, "Type your password."},
      {"ada", " ", "", false, std::nullopt},
      {"ada", "secret", "  ", true, "Type the code from the text."},
      {"ada", "secret", " 123456 ", true, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SignInChecks::passwordProblem(c.username, c.password, c.needsCode, c.code), c.problem)
        << c.username << "/" << c.password;
}

TEST(SignInChecks, WordsAreSplitThenCheckedForSpellingBeforeTheirCount) {
  const std::string twelve =
      "Abandon, abandon ability able about above absent absorb abstract absurd abuse access";
  const auto words = SignInChecks::wordsOf(twelve);
  ASSERT_EQ(words.size(), 12u);
  EXPECT_EQ(words[0], "abandon");
  EXPECT_FALSE(SignInChecks::wordsProblem(words));
  EXPECT_EQ(SignInChecks::wordsProblem(SignInChecks::wordsOf(twelve + " accident")).value_or(""),
            "That is 13 words. There are 12.");
  EXPECT_EQ(SignInChecks::wordsProblem(SignInChecks::wordsOf(twelve + " zzzz")).value_or(""),
            "\"zzzz\" isn't one of the recovery words. Check its spelling.");
  EXPECT_FALSE(SignInChecks::wordsProblem(SignInChecks::wordsOf(twelve + " " + twelve)));
  EXPECT_EQ(SignInChecks::newPasswordProblem("123456789").value_or(""),
            "A password is at least 10 characters.");
}

TEST(SignInFailure, NotFoundIsNamedForTheRelayAndACodeRequestShowsNoText) {
  auto of = [](auto error) { return SignInFailure::of(std::make_exception_ptr(error), kOwnRelay); };
  EXPECT_TRUE(of(net::AccountNeedsCode("code")).needsCode);
  EXPECT_FALSE(of(net::AccountNeedsCode("code")).text);
  EXPECT_EQ(of(net::AccountNotFound("No account has that username.")).text, noAccountWords(kOwnRelay));
  EXPECT_EQ(of(net::AccountError("That password isn't right.")).text, "That password isn't right.");
  EXPECT_EQ(of(std::runtime_error("boom")).text, "That did not work. Try again.");
}

}  // namespace
}  // namespace settings
