#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/state/notifier.h"
#include "base/clock.h"

namespace doviridaz {

// Who is typing in which chat, fed by the typing reports the friends, groups and space services hear.
// Entries expire 6 seconds after their latest report; nothing is saved.
class Typing : public core::Notifier {
 public:
  explicit Typing(base::Clock& clock = base::Clock::current());
  // The one shared store, made on first use.
  static Typing& instance();

  static std::string friendChat(std::string_view address);
  static std::string groupChat(std::string_view id);
  static std::string roomChat(std::string_view hubRoom);

  // `at` is the sender's time in milliseconds since the epoch, when the service knows it.
  void heard(const std::string& chat, const std::string& who, bool on,
             std::optional<std::int64_t> at = std::nullopt);
  // Who is typing in the chat now, in the order they came.
  std::vector<std::string> inChat(const std::string& chat) const;

 private:
  using People = std::vector<std::pair<std::string, std::int64_t>>;  // who, until (epoch ms)

  void plan();
  void expire();

  base::Clock* clock_;
  std::vector<std::pair<std::string, People>> chats_;
  base::Timer timer_;
};

// "{name} is typing…" and its plurals, in the interface language; "" for nobody.
std::string typingWords(const std::vector<std::string>& names);

}  // namespace doviridaz
