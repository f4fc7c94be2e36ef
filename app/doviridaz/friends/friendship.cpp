#include "app/doviridaz/friends/friendship.h"

#include "base/text.h"

namespace doviridaz::friendship {

std::string digits(std::string_view address) {
  const auto trimmed = base::trimmed(address);
  if (trimmed.starts_with("@")) return base::asciiLower(trimmed);
  std::string only;
  for (char c : trimmed) {
    if (c >= '0' && c <= '9') only += c;
  }
  if (only.size() >= 7) return only.size() <= 10 ? only : only.substr(only.size() - 10);
  return base::asciiLower(trimmed);
}

int progress(const core::E2eState& state) {
  if (!state.on()) return 0;
  const auto& f = state.friendState;
  if (f == "yes") return 3;
  if (f == "asked" || f == "invited") return 2;
  return f == "want" ? 1 : 0;
}

std::map<std::string, std::string> whoIs(const std::vector<core::E2eState>& states) {
  auto score = [](const core::E2eState& s) {
    return (s.on() ? 16 : 0) + 2 * progress(s) + (s.address.starts_with("@") ? 0 : 1);
  };
  std::map<std::string, const core::E2eState*> owner;
  for (const auto& state : states) {
    std::vector<std::string> ids;
    if (state.id) ids.push_back(*state.id);
    ids.insert(ids.end(), state.others.begin(), state.others.end());
    for (const auto& id : ids) {
      auto [it, fresh] = owner.emplace(id, &state);
      if (fresh || it->second == &state) continue;
      const int mine = score(state), theirs = score(*it->second);
      if (mine > theirs || (mine == theirs && digits(state.address) < digits(it->second->address))) {
        it->second = &state;
      }
    }
  }
  std::map<std::string, std::string> out;
  for (const auto& [id, state] : owner)
    out.emplace(id, digits(state->address));
  return out;
}

std::optional<std::string> readDo(const base::Json& body) {
  if (!body.is_object()) return std::nullopt;
  const auto what = base::readString(body, "do");
  if (what == "ask" || what == "yes" || what == "no" || what == "end") return what;
  return std::nullopt;
}

std::optional<std::string> readText(const base::Json& body) {
  if (!body.is_object()) return std::nullopt;
  auto text = base::readString(body, "t");
  if (text.empty()) return std::nullopt;
  return text;
}

FriendStep onFriend(std::string_view address, std::string_view current, std::string_view what) {
  FriendStep step;
  const bool wanted = current == "want" || current == "asked";
  // A username conversation's friendship is the people store's; its ends arrive there.
  if (address.starts_with("@") && (what == "end" || what == "no")) return step;
  if (what == "ask") {
    if (wanted) {
      step.set = "yes";
      step.say = "yes";
    } else if (current == "yes") {
      step.say = "yes";
    } else {
      step.sound = current != "invited";
      step.set = "invited";
    }
  } else if (what == "yes") {
    if (wanted || current == "invited") {
      step.sound = current != "invited";
      step.set = "yes";
    } else if (current.empty()) {
      step.set = "invited";
    }
  } else if (what == "no") {
    if (wanted) step.set = "";
  } else if (what == "end") {
    if (!current.empty()) step.set = "";
  }
  return step;
}

FriendStep onText(std::string_view current) {
  FriendStep step;
  if (current == "want" || current == "asked") {
    step.set = "yes";
  } else if (current != "yes") {
    step.say = "end";
  }
  return step;
}

}  // namespace doviridaz::friendship
