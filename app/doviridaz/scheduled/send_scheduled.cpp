#include "app/doviridaz/scheduled/send_scheduled.h"

namespace doviridaz {

base::Task<bool> sendScheduled(ScheduledMessage message, ScheduledRoutes& routes) {
  if (message.kind == "text") {
    std::vector<std::string> addresses;
    std::size_t from = 0;
    while (from <= message.target.size()) {
      const auto comma = message.target.find(',', from);
      auto piece = message.target.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      if (!piece.empty()) {
        addresses.push_back(std::move(piece));
      }
      if (comma == std::string::npos) {
        break;
      }
      from = comma + 1;
    }
    if (addresses.empty()) {
      co_return false;
    }
    if (addresses.size() == 1 && !routes.phoneLinked() &&
        co_await routes.friendText(addresses[0], message.text)) {
      co_return true;
    }
    co_await routes.smsText(std::move(addresses), message.text);
    co_return true;
  }
  if (message.kind == "group") {
    co_return co_await routes.groupText(message.target, message.text);
  }
  if (message.kind == "inbox") {
    const auto colon = message.target.find(':');
    if (colon == std::string::npos) {
      co_return false;
    }
    const auto sent = co_await routes.inboxText(message.target.substr(0, colon),
                                                message.target.substr(colon + 1), message.text);
    co_return sent.has_value();
  }
  if (message.kind == "space") {
    co_return co_await routes.spaceText(message.target, message.text);
  }
  co_return false;
}

}  // namespace doviridaz
