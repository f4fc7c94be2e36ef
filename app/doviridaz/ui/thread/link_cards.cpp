#include "app/doviridaz/ui/thread/link_cards.h"

#include <algorithm>

#include "app/doviridaz/people/buddies.h"

namespace doviridaz {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string_view leadingTrimmed(std::string_view text) {
  const auto start = text.find_first_not_of(" \t\r\n");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

bool startsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

}  // namespace

std::optional<Buddy> creditFriendOf(const std::vector<core::Person>& people, bool group, bool paired,
                                    bool deskOwn, const std::vector<Buddy>& friends) {
  if (group || people.size() != 1) return std::nullopt;
  const std::string& address = people[0].address;
  if (address.empty() || address[0] != '@') return std::nullopt;
  if (paired && !deskOwn) return std::nullopt;
  const std::string username = lower(address.substr(1));
  for (const auto& buddy : Buddies::onePerUsername(friends))
    if (buddy.state == "yes" && lower(buddy.username) == username) return buddy;
  return std::nullopt;
}

bool fileCardLike(const core::Message& message, bool byName) {
  return byName && !message.notice && message.parts.empty() && startsWith(leadingTrimmed(message.body), "📎 ");
}

bool walletCardLike(const std::string& body) {
  const std::string_view text = leadingTrimmed(body);
  for (std::string_view head :
       {"I sent you ", "My wallet address is ",
        "What's your wallet address? I'd like to send you some coins.", "I'm asking for "})
    if (startsWith(text, head)) return true;
  return false;
}

std::string railText(const core::Message& line, bool notice) {
  if (notice) return {};
  const std::string_view text = leadingTrimmed(line.body);
  if (startsWith(text, "📎 ")) {
    std::size_t at = 0;
    while (at != std::string_view::npos) {
      if (startsWith(text.substr(at), "Zelko file: ")) return std::string(text.substr(0, at));
      at = text.find('\n', at);
      if (at != std::string_view::npos) ++at;
    }
  }
  return line.body;
}

ThreadCards& threadCards() {
  static ThreadCards cards;
  return cards;
}

}  // namespace doviridaz
