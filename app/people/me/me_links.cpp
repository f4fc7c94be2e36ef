// Linked accounts: signing in through the relay, proof codes, the phone number by texted code, unlinking,
// and referrals.

#include <algorithm>

#include "app/people/me/handle.h"
#include "app/people/me/me.h"
#include "app/people/me/networks.h"

namespace me {
namespace {

constexpr base::Millis kSignInWait{600'000};

}  // namespace

std::map<std::string, std::string> Me::accounts() const {
  auto out = links_;
  out.erase("phone");
  return out;
}

std::optional<std::string> Me::number() const {
  const auto it = links_.find("phone");
  if (it == links_.end()) return std::nullopt;
  return it->second;
}

bool Me::texts() const {
  const auto it = ways_.find("phone");
  return it != ways_.end() && it->second == "text";
}

base::Task<std::string> Me::signInAddress(std::string network) {
  co_await base::boundTo(*lifetime_);
  base::Json request{{"dir", "link"}, {"p", network}};
  base::Task<base::Json> asking = _ask(request, "link");
  const base::Json reply = co_await asking;
  co_return base::readString(reply, "url");
}

base::Task<std::optional<SignedInWith>> Me::signInWith(std::function<base::Task<bool>(std::string)> open) {
  co_await base::boundTo(*lifetime_);
  base::Task<std::string> asking = signInAddress("discord");
  const std::string address = co_await asking;
  const std::string key = "linked:discord";
  base::Task<base::Json> waiting = awaitReply(key, kSignInWait, "The sign-in took too long. Try again.");
  bool opened = false;
  try {
    base::Task<bool> opening = open(address);
    opened = co_await opening;
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened) {
    failWaiter(key, "");
    try {
      co_await waiting;
    } catch (const std::exception&) {
      // The wait was ours to end: nothing opened, so nothing will link.
    }
    co_return std::nullopt;
  }
  const base::Json answer = co_await waiting;
  if (base::readString(answer, "dir") != "linked") {
    const std::string err = base::readString(answer, "err");
    throw MeError(err.empty() ? "That account could not be linked." : err);
  }
  SignedInWith out;
  if (answer.contains("about") && answer["about"].is_object())
    for (auto it = answer["about"].begin(); it != answer["about"].end(); ++it)
      if (it.value().is_string()) out.about[it.key()] = it.value().get<std::string>();
  out.handle = base::readString(answer, "handle");
  co_return out;
}

base::Task<void> Me::unlink(std::string network) {
  co_await base::boundTo(*lifetime_);
  links_.erase(network);
  write();
  bool confirmed = true;
  try {
    base::Json request{{"dir", "unlink"}, {"p", network}};
    base::Task<base::Json> asking = _ask(request, "unlinked", std::nullopt, base::Millis(8'000));
    co_await asking;
  } catch (const std::exception&) {
    confirmed = false;
  }
  if (confirmed) co_return;
  // The relay hears of it again after its next greeting.
  std::vector<std::string> dropped;
  const std::string kept = choice("me_dropped");
  std::size_t from = 0;
  while (from <= kept.size()) {
    const std::size_t comma = std::min(kept.find(',', from), kept.size());
    const std::string id = kept.substr(from, comma - from);
    if (!id.empty() && std::find(dropped.begin(), dropped.end(), id) == dropped.end()) dropped.push_back(id);
    from = comma + 1;
  }
  if (std::find(dropped.begin(), dropped.end(), network) == dropped.end()) dropped.push_back(network);
  std::string joined;
  for (const auto& id : dropped)
    joined += (joined.empty() ? "" : ",") + id;
  set("me_dropped", joined);
}

base::Task<std::string> Me::textCode(std::string number) {
  co_await base::boundTo(*lifetime_);
  base::Json request{{"dir", "text"}, {"p", "phone"}, {"handle", tidyNumber(number)}};
  base::Task<base::Json> asking = _ask(request, "text", std::nullopt, base::Millis(30'000));
  const base::Json reply = co_await asking;
  co_return base::readString(reply, "handle");
}

base::Task<void> Me::tryCode(std::string number, std::string code) {
  co_await base::boundTo(*lifetime_);
  const bool phone = viaPhone_ != nullptr;
  base::Json request{{"dir", "code"}, {"p", "phone"}, {"handle", tidyNumber(number)}, {"code", code}};
  base::Task<base::Json> asking = _ask(request, "linked", std::nullopt, base::Millis(30'000));
  const base::Json answer = co_await asking;
  // On the relay link the dispatcher recorded the link; the phone's answer passes no dispatcher.
  if (phone && base::readString(answer, "dir") == "linked" && answer.contains("handle") &&
      answer["handle"].is_string()) {
    links_["phone"] = answer["handle"].get<std::string>();
    write();
  }
}

base::Task<base::Json> Me::check(std::string network, std::string handle) {
  base::Json request{{"dir", "check"}, {"p", network}, {"handle", tidyHandle(handle)}};
  return _ask(std::move(request), "linked", std::nullopt, base::Millis(40'000));
}

base::Task<std::string> Me::proofCode(std::string network, std::string handle) {
  co_await base::boundTo(*lifetime_);
  base::Json request{{"dir", "proof"}, {"p", network}, {"handle", tidyHandle(handle)}};
  base::Task<base::Json> asking = _ask(request, "proof");
  const base::Json reply = co_await asking;
  co_return base::readString(reply, "code");
}

base::Task<base::Json> Me::referral() {
  return _ask(base::Json{{"dir", "referral?"}}, "referral", std::string("referral:"));
}

base::Task<base::Json> Me::claimReferral(std::string code) {
  return _ask(base::Json{{"dir", "referral-claim"}, {"code", std::move(code)}}, "referral",
              std::string("referral:"));
}

}  // namespace me
