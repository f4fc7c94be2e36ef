#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "base/json.h"

namespace doviridaz {

// What one friendship step asks of the service: the state to store, the "friend" word to send back,
// and whether the user hears the notification sound.
struct FriendStep {
  std::optional<std::string> set;
  std::optional<std::string> say;
  bool sound = false;
};

// The friendship rules between two devices, as pure functions the friends service applies. Every body
// read here came from outside: a field of the wrong shape makes the envelope drop, never guess.
namespace friendship {

// The key under which two written forms of one address match: a username lower-cased, a phone number
// by its last ten digits, anything shorter as written.
std::string digits(std::string_view address);
// 3 friends, 2 asked or invited, 1 wanted, 0 otherwise or while sealing is not on.
int progress(const core::E2eState& state);
// Which conversation owns each peer id: the one that is on, further along and not a username wins; a
// tie goes to the matching key that sorts first.
std::map<std::string, std::string> whoIs(const std::vector<core::E2eState>& states);

// The word of a "friend" body; none unless it is one of "ask", "yes", "no", "end".
std::optional<std::string> readDo(const base::Json& body);
// The text of a "text" body; none unless it is a non-empty text.
std::optional<std::string> readText(const base::Json& body);

// The other side's step `what` on a conversation whose friendship here is `current`.
FriendStep onFriend(std::string_view address, std::string_view current, std::string_view what);
// What a text received on the conversation does to its friendship (the text is filed whatever it says).
FriendStep onText(std::string_view current);

}  // namespace friendship
}  // namespace doviridaz
