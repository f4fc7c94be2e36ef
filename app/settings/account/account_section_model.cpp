#include "app/settings/account/account_section_model.h"

#include "app/settings/account/account_text.h"
#include "app/settings/account/devices_model.h"

namespace settings {

namespace {

constexpr const char* kWithPassword = "With your username and password, or your recovery words";

}  // namespace

AccountSectionSpec accountSectionOf(const AccountFacts& facts) {
  AccountSectionSpec spec;
  if (!facts.address) {
    const bool paired = facts.paired;
    const auto& phone = paired ? facts.phoneAddress : std::nullopt;
    spec.note =
        paired ? "Sign in to the account your phone is in, so this computer is the same you as your "
                 "phone, or make one for who you are now."
               : "Keep who you are on Corvel, your friends and circles, and sign in with them on another "
                 "device.";
    if (facts.signedOutElsewhere)
      spec.header = "This device was signed out of your account from another device.";
    const bool named = phone && !facts.phoneUsername.empty();
    if (phone) {
      spec.rows.push_back({"account-phone", "smartphone", "Sign in to your Corvel account",
                           named ? "@" + facts.phoneUsername + ", the account your phone is in"
                                 : "The account your phone is in, " + shortAddress(*phone),
                           named ? AccountAction::signInAsPhone : AccountAction::signIn});
    }
    spec.rows.push_back(
        {"account-create", "user-plus", "Create an account",
         paired ? "Keeps who you are now, the same you as your phone" : "A password and 12 recovery words",
         AccountAction::create});
    if (named) {
      spec.rows.push_back({"account-sign-in", "key-round", "Sign in to another account", kWithPassword,
                           AccountAction::signIn});
    } else {
      spec.rows.push_back({"account-sign-in", "key-round",
                           paired ? "Sign in to your Corvel account" : "Sign in to an account", kWithPassword,
                           AccountAction::signIn});
    }
    return spec;
  }
  if (facts.notOnRelay) {
    spec.note =
        "The relay server doesn't hold your account: it may be another relay than the one your account is "
        "on, "
        "or it may have lost what it kept. Nothing has been deleted or forgotten here. List this device "
        "again "
        "to put your account on it from here, or go back to the relay your account is on (Settings \u203a "
        "Routes).";
    spec.rows.push_back({"account-list-again", "key-round", "List this device again",
                         "Your account put on this relay from here, your friends and circles as they are",
                         AccountAction::listAgain});
  }
  spec.rows.push_back({"account-address", "shield-check", "Address", shortAddress(*facts.address),
                       AccountAction::none, true});
  spec.rows.push_back({"account-password", "lock", facts.noPasswordYet ? "Set a password" : "Change password",
                       facts.noPasswordYet ? "To sign in on another device with your username" : "",
                       AccountAction::password});
  spec.rows.push_back({"account-words", "eye", "Show recovery words",
                       facts.noPasswordYet ? "" : "After your password", AccountAction::words});
  spec.rows.push_back(
      {"account-devices", "laptop", "Signed in on these devices", "", AccountAction::devices});
  spec.rows.push_back({"account-sign-out", "log-out", "Sign out of this device", "", AccountAction::signOut});
  return spec;
}

bool moveStillDisownable(std::int64_t movedMs, std::int64_t nowMs) {
  constexpr std::int64_t kDayMs = 86'400'000;
  return nowMs - movedMs < kDayMs;
}

std::string movedDetail(std::int64_t movedMs, std::int64_t nowMs) {
  return "It moved from another device, " + dayOf(utcDateOf(movedMs), nowMs) +
         ". Sign in again on this device with your new recovery words. Until then it sends and receives "
         "nothing.";
}

std::string signOutTitle(bool standalone, bool paired, bool relayOn) {
  if (standalone) {
    std::string title =
        "Sign out of this device? It becomes someone new here, and your friends and circles stay with your "
        "account, to come back when you sign in again. Your conversations, your spaces and your choices stay "
        "on "
        "this device, unless you delete everything here too, which also signs out of your other networks "
        "here "
        "(Telegram, Signal and the rest) and deletes its call recordings.";
    if (relayOn)
      title +=
          " It also stops the relay on this device and switches it off, and forgets its pass phrase: "
          "everyone on "
          "it sees their relay gone. Its folder (its key, where its people said they live) stays, unless you "
          "delete everything here.";
    return title;
  }
  if (paired)
    return "Sign out of this computer? It goes back to being the same you as your phone. Your friends and "
           "circles "
           "stay with your account, and come back when you sign in again.";
  std::string title =
      "Sign out of this phone? It becomes someone new here: your friends and circles stay with your account, "
      "and "
      "come back when you sign in again. Your texts and conversations stay on this phone.";
  if (relayOn)
    title +=
        " It also stops the relay on this device and switches it off, and forgets its pass phrase: everyone "
        "on it "
        "sees their relay gone. Its folder (its key, where its people said they live) stays.";
  return title;
}

}  // namespace settings
