#include "app/doviridaz/typing/typing.h"

#include <algorithm>
#include <limits>

#include "app/core/words/translated.h"

namespace doviridaz {
namespace {

constexpr std::int64_t kLasts = 6000;
constexpr std::int64_t kClockSkew = 30000;
constexpr std::int64_t kExpiryMargin = 20;

}  // namespace

Typing::Typing(base::Clock& clock) : clock_(&clock) {}

Typing& Typing::instance() {
  static Typing shared;
  return shared;
}

std::string Typing::friendChat(std::string_view address) {
  return "friend:" + std::string(address);
}
std::string Typing::groupChat(std::string_view id) {
  return "group:" + std::string(id);
}
std::string Typing::roomChat(std::string_view hubRoom) {
  return "room:" + std::string(hubRoom);
}

void Typing::heard(const std::string& chat, const std::string& who, bool on, std::optional<std::int64_t> at) {
  const std::int64_t now = clock_->epochMs();
  if (on && at && (now - *at > kClockSkew || *at - now > kClockSkew)) {
    return;  // a clock this far off says nothing about now
  }
  auto found =
      std::find_if(chats_.begin(), chats_.end(), [&](const auto& item) { return item.first == chat; });
  if (found == chats_.end()) {
    chats_.emplace_back(chat, People{});
    found = std::prev(chats_.end());
  }
  auto& people = found->second;
  const auto person =
      std::find_if(people.begin(), people.end(), [&](const auto& item) { return item.first == who; });
  const bool wasThere = person != people.end();
  if (on) {
    if (wasThere) {
      person->second = now + kLasts;
    } else {
      people.emplace_back(who, now + kLasts);
    }
  } else if (wasThere) {
    people.erase(person);
  }
  if (people.empty()) {
    chats_.erase(found);
  }
  if (!(on && wasThere)) {
    notifyListeners();
  }
  plan();
}

std::vector<std::string> Typing::inChat(const std::string& chat) const {
  std::vector<std::string> typing;
  const std::int64_t now = clock_->epochMs();
  for (const auto& [key, people] : chats_) {
    if (key != chat) {
      continue;
    }
    for (const auto& [who, until] : people) {
      if (until > now) {
        typing.push_back(who);
      }
    }
  }
  return typing;
}

void Typing::plan() {
  timer_.cancel();
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  for (const auto& [key, people] : chats_) {
    for (const auto& [who, until] : people) {
      earliest = std::min(earliest, until);
    }
  }
  if (earliest == std::numeric_limits<std::int64_t>::max()) {
    return;
  }
  const std::int64_t left = std::max<std::int64_t>(earliest + kExpiryMargin - clock_->epochMs(), 0);
  timer_ = base::Timer(
      base::Millis(left), [this] { expire(); }, *clock_);
}

void Typing::expire() {
  const std::int64_t now = clock_->epochMs();
  bool removed = false;
  for (auto& [key, people] : chats_) {
    removed |= std::erase_if(people, [&](const auto& item) { return item.second <= now; }) > 0;
  }
  std::erase_if(chats_, [](const auto& item) { return item.second.empty(); });
  if (removed) {
    notifyListeners();
  }
  plan();
}

std::string typingWords(const std::vector<std::string>& names) {
  switch (names.size()) {
    case 0:
      return "";
    case 1:
      return core::tf("{name} is typing\u2026", {{"name", names[0]}});
    case 2:
      return core::tf("{a} and {b} are typing\u2026", {{"a", names[0]}, {"b", names[1]}});
    default:
      return core::t("Several people are typing\u2026");
  }
}

}  // namespace doviridaz
