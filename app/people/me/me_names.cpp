// Usernames: claiming, giving back, carrying the name to another relay, the directory's own record of it,
// and lookups of other names.

#include <algorithm>
#include <exception>

#include "app/people/me/handle.h"
#include "app/people/me/me.h"

namespace me {
namespace {

std::string textOr(const base::Json& object, const char* key) {
  if (object.is_object() && object.contains(key) && object[key].is_string())
    return object[key].get<std::string>();
  return {};
}

}  // namespace

bool Me::goodUsername(const std::string& name) {
  return me::goodUsername(name);
}
std::string Me::nameKeyOf(const std::string& name) {
  return me::nameKeyOf(name);
}

base::Task<void> Me::claimUsername(std::string name) {
  co_await base::boundTo(*lifetime_);
  const std::string tidied = tidyHandle(name);
  base::Json reply;
  try {
    base::Json request{{"dir", "claim"}, {"name", tidied}};
    base::Task<base::Json> asking = _ask(request, "claim");
    reply = co_await asking;
  } catch (...) {
    record("username_refused", base::Json{{"reason", "unreachable"}});
    throw;
  }
  if (base::readTrue(reply, "ok")) {
    set("me_username", tidied);
    record("username_claimed");
    if (!choice("me_name_taken").empty()) set("me_name_taken", "");
    noteGivenUp(false);
    notify();
    co_return;
  }
  const bool taken = textOr(reply, "err") == "taken";
  record("username_refused", base::Json{{"reason", taken ? "taken" : "refused"}});
  if (taken) throw MeError("@" + tidied + " is taken.");
  throw MeError("That username can't be used.");
}

base::Task<void> Me::releaseUsername() {
  co_await base::boundTo(*lifetime_);
  base::Json request{{"dir", "release"}};
  base::Task<base::Json> asking = _ask(request, "released");
  co_await asking;
  set("me_username", "");
  if (store_ && carrier_) {
    auto names = namesKept();
    if (names.erase(carrier_->relayAddress()) > 0) {
      base::Json json = base::Json::object();
      for (const auto& [relay, held] : names)
        json[relay] = held;
      set("me_names", json.dump());
    }
  }
  noteGivenUp(true);
  notify();
}

std::optional<NameTaken> Me::nameTaken() const {
  const auto json = base::parseJson(choice("me_name_taken"));
  if (!json || !json->is_object()) return std::nullopt;
  if (!json->contains("n") || !(*json)["n"].is_string() || !json->contains("r") || !(*json)["r"].is_string())
    return std::nullopt;
  return NameTaken{(*json)["n"].get<std::string>(), (*json)["r"].get<std::string>()};
}

std::map<std::string, std::string> Me::namesKept() const {
  std::map<std::string, std::string> out;
  const auto json = base::parseJson(choice("me_names", "{}"));
  if (!json || !json->is_object()) return out;
  for (auto it = json->begin(); it != json->end(); ++it)
    if (it.value().is_string() && me::goodUsername(it.value().get<std::string>()))
      out[it.key()] = it.value().get<std::string>();
  return out;
}

std::vector<std::string> Me::givenUpAt() const {
  std::vector<std::string> out;
  const auto json = base::parseJson(choice("me_names_none", "[]"));
  if (!json || !json->is_array()) return out;
  for (const auto& item : *json)
    if (item.is_string() && std::find(out.begin(), out.end(), item.get<std::string>()) == out.end())
      out.push_back(item.get<std::string>());
  return out;
}

void Me::noteGivenUp(bool given) {
  if (!store_ || !carrier_) return;
  const std::string relay = carrier_->relayAddress();
  auto set = givenUpAt();
  const auto at = std::find(set.begin(), set.end(), relay);
  if (given == (at != set.end())) return;
  if (given)
    set.push_back(relay);
  else
    set.erase(at);
  this->set("me_names_none", base::Json(set).dump());
}

base::Task<void> Me::relayGreeted(std::string address) {
  co_await base::boundTo(*lifetime_);
  if (!store_ || address.empty() || greeting_) co_return;
  std::string last = choice("me_relay");
  if (last == address) co_return;
  if (last.empty()) {
    if (address == net_.homeHub) {
      set("me_relay", address);
      co_return;
    }
    last = net_.homeHub;
  }
  greeting_ = true;
  try {
    auto names = namesKept();
    const std::string current = username().value_or("");
    if (!current.empty()) names[last] = current;
    std::optional<std::string> before;
    if (const auto it = names.find(address); it != names.end()) before = it->second;
    base::Task<std::optional<HeldName>> reading = _held();
    const std::optional<HeldName> heldNow = co_await reading;
    std::string name;
    std::optional<std::string> taken;
    if (!heldNow) {
      const auto givenUp = givenUpAt();
      if (std::find(givenUp.begin(), givenUp.end(), address) == givenUp.end()) {
        const std::string candidate = tidyHandle(before ? *before : current);
        if (!candidate.empty()) {
          base::Json request{{"dir", "claim"}, {"name", candidate}};
          base::Task<base::Json> asking = _ask(request, "claim");
          const base::Json reply = co_await asking;
          if (base::readTrue(reply, "ok"))
            name = candidate;
          else
            taken = candidate;
        }
      }
    } else if (heldNow->n) {
      name = *heldNow->n;
    } else if (before && me::nameKeyOf(*before) == heldNow->k) {
      name = *before;
    } else if (!current.empty() && me::nameKeyOf(current) == heldNow->k) {
      name = current;
    }
    // A name the user claimed while this ran is newer than anything read above.
    if (const std::string claimed = username().value_or(""); !claimed.empty() && claimed != current) {
      name = claimed;
      taken.reset();
    }
    if (carrier_ && carrier_->relayAddress() == address) {
      if (name.empty())
        names.erase(address);
      else
        names[address] = name;
      base::Json json = base::Json::object();
      for (const auto& [relay, held] : names)
        json[relay] = held;
      set("me_names", json.dump());
      set("me_username", name);
      set("me_name_taken", taken ? base::Json{{"n", *taken}, {"r", address}}.dump() : std::string());
      set("me_relay", address);
      notify();
    }
  } catch (const std::exception&) {
    // A failed carry-over leaves every setting as it was and runs again after the next greeting.
  }
  greeting_ = false;
}

base::Task<std::optional<HeldName>> Me::_held() {
  if (!heldRead_ || heldRead_->isDone()) heldRead_ = readHeld();
  const base::Task<std::optional<HeldName>> pending = *heldRead_;
  return pending;
}

base::Task<std::optional<HeldName>> Me::readHeld() {
  co_await base::boundTo(*lifetime_);
  std::exception_ptr failure;
  std::optional<HeldName> out;
  try {
    base::Json request{{"dir", "name"}};
    base::Task<base::Json> asking = _ask(request, "name");
    const base::Json reply = co_await asking;
    const std::string k = textOr(reply, "k");
    if (!k.empty()) {
      HeldName found{k, std::nullopt};
      if (reply.contains("n") && reply["n"].is_string()) {
        const std::string n = tidyHandle(reply["n"].get<std::string>());
        if (me::goodUsername(n) && me::nameKeyOf(n) == k) found.n = n;
      }
      out = found;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  heldRead_.reset();
  if (failure) std::rethrow_exception(failure);
  co_return out;
}

base::Task<std::optional<std::string>> Me::heldName() {
  co_await base::boundTo(*lifetime_);
  base::Task<std::optional<HeldName>> reading = _held();
  const auto found = co_await reading;
  if (!found) co_return std::nullopt;
  co_return found->k;
}

base::Task<std::optional<Found>> Me::whois(std::string name) {
  const std::string tidied = tidyHandle(name);
  if (const auto it = lookups_.find(tidied); it != lookups_.end()) return it->second;
  base::Task<void> before = lookupTail_;
  base::Task<std::optional<Found>> lookup = queuedLookUp(tidied, before);
  lookups_[tidied] = lookup;
  lookupTail_ = afterLookUp(tidied, lookup);
  return lookup;
}

base::Task<void> Me::afterLookUp(std::string name, base::Task<std::optional<Found>> lookup) {
  co_await base::boundTo(*lifetime_);
  try {
    co_await lookup;
  } catch (...) {
    // One failed lookup does not stop the ones behind it.
  }
  const auto it = lookups_.find(name);
  if (it != lookups_.end() && it->second.state() == lookup.state()) lookups_.erase(it);
}

base::Task<std::optional<Found>> Me::queuedLookUp(std::string name, base::Task<void> before) {
  co_await base::boundTo(*lifetime_);
  if (before.valid()) co_await before;
  base::Task<std::optional<Found>> asking = lookUp(name);
  const auto found = co_await asking;
  co_return found;
}

base::Task<std::optional<Found>> Me::lookUp(std::string name) {
  co_await base::boundTo(*lifetime_);
  base::Json request{{"dir", "whois"}, {"name", name}};
  const std::string key = "whois:" + name;
  base::Task<base::Json> asking = _ask(request, "whois", key);
  const base::Json reply = co_await asking;
  if (textOr(reply, "name") != name || reply.contains("at"))
    throw MeError("The relay server can't be asked about @" + name + " right now.");
  if (takeMove) {
    if (reply.contains("move")) takeMove(reply["move"]);
    if (reply.contains("moves") && reply["moves"].is_array())
      for (const auto& statement : reply["moves"])
        takeMove(statement);
  }
  if (base::readTrue(reply, "contested") || base::readTrue(reply, "none")) co_return std::nullopt;
  const auto id = reply.find("id");
  const auto pub = reply.find("key");
  if (id == reply.end() || pub == reply.end() || !id->is_string() || !pub->is_string())
    co_return std::nullopt;
  co_return Found{id->get<std::string>(), pub->get<std::string>()};
}

}  // namespace me
