#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/desktop/standalone/username_chats.h"
#include "base/clock.h"
#include "base/json.h"

namespace desktop {

// Turns arriving username texts into notice requests: a burst of texts in one thread becomes one notice
// listing the thread's unread texts, shown 300 ms after the last text and never later than 1.2 s after
// the first.
class ChatNotice {
 public:
  using Show = std::function<void(const base::Json& notice)>;

  static constexpr base::Millis kMost{1200};
  static constexpr base::Millis kAfter{300};
  static constexpr std::size_t kLines = 8;

  ChatNotice(UsernameChats& chats, Show show, base::Clock& clock = base::Clock::current());

  // A text with this body came into the thread, which is unread and not muted.
  void soon(std::int64_t thread, const std::string& body);
  // {"thread", "who", "body", "lines" of {"body", "at"}, "unread", and "picture" bytes when there is one}.
  base::Json of(std::int64_t thread, const std::string& body) const;
  // The text as a notice shows it: the reply without its quote, a reaction as its snippet, and the
  // machine lines of credit, wallet and file messages left out.
  static std::string words(std::string_view text);

  // Credit and wallet texts carry machine lines that their own services know how to drop; until those
  // services are in place the text shows as it came.
  static void setMachineLines(std::function<std::string(std::string_view)> drop);

  std::size_t pending() const { return pending_.size(); }

 private:
  struct Pending {
    base::Millis since{0};
    base::Timer timer;
  };
  void now(std::int64_t thread, const std::string& body);

  UsernameChats& chats_;
  Show show_;
  base::Clock& clock_;
  std::map<std::int64_t, Pending> pending_;
};

}  // namespace desktop
