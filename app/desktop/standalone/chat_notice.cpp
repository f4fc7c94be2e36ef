#include "app/desktop/standalone/chat_notice.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/core/facade/answers.h"
#include "app/doviridaz/message/corrections.h"
#include "app/doviridaz/message/reactions.h"
#include "base/bytes.h"

namespace desktop {
namespace {

std::function<std::string(std::string_view)>& machineLines() {
  static std::function<std::string(std::string_view)> drop;
  return drop;
}

// A file card shows only what the sender wrote above its machine line.
std::string fileCardShown(std::string text) {
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos || text.compare(start, 5, "\xF0\x9F\x93\x8E ") != 0) return text;
  const auto cut = text.find("\nZelko file: ");
  return cut == std::string::npos ? text : text.substr(0, cut);
}

}  // namespace

ChatNotice::ChatNotice(UsernameChats& chats, Show show, base::Clock& clock)
    : chats_(chats), show_(std::move(show)), clock_(clock) {}

void ChatNotice::setMachineLines(std::function<std::string(std::string_view)> drop) {
  machineLines() = std::move(drop);
}

std::string ChatNotice::words(std::string_view text) {
  const std::string shown = doviridaz::dmReplyShown(text);
  if (auto snippet = doviridaz::reactionSnippet(shown)) return *snippet;
  std::string plain = machineLines() ? machineLines()(shown) : shown;
  return fileCardShown(std::move(plain));
}

void ChatNotice::soon(std::int64_t thread, const std::string& body) {
  const base::Millis at = clock_.now();
  base::Millis since = at;
  if (auto found = pending_.find(thread); found != pending_.end()) {
    since = found->second.since;
    found->second.timer.cancel();
  }
  base::Millis delay = kMost - (at - since);
  if (delay >= kAfter) delay = kAfter;
  if (delay < base::Millis(0)) delay = base::Millis(0);
  Pending& entry = pending_[thread];
  entry.since = since;
  entry.timer = base::Timer(
      delay,
      [this, thread, body] {
        pending_.erase(thread);
        now(thread, body);
      },
      clock_);
}

void ChatNotice::now(std::int64_t thread, const std::string& body) {
  const ChatThread* found = chats_.thread(thread);
  if (!found || found->muted || !found->unread) return;
  if (show_) show_(of(thread, body));
}

base::Json ChatNotice::of(std::int64_t thread, const std::string& body) const {
  const ChatThread* found = chats_.thread(thread);
  std::vector<const ChatRow*> unread;
  std::string address;
  if (found) {
    address = found->address;
    for (const ChatRow& row : found->rows)
      if (!row.outgoing && !row.notice && row.time > found->readAt) unread.push_back(&row);
  }
  base::Json lines = base::Json::array();
  const std::size_t first = unread.size() > kLines ? unread.size() - kLines : 0;
  for (std::size_t i = first; i < unread.size(); ++i)
    lines.push_back({{"body", words(unread[i]->body)}, {"at", unread[i]->time}});
  const base::Json person = chats_.person(address);
  const auto name = person.find("name");
  base::Json notice{{"thread", thread},
                    {"who", name != person.end() && name->is_string() ? *name : base::Json(address)},
                    {"body", words(body)},
                    {"lines", std::move(lines)},
                    {"unread", static_cast<std::int64_t>(unread.size())}};
  try {
    if (auto buddy = chats_.buddyAt(address); buddy && !buddy->picture.empty())
      if (auto picture = base::fromBase64(buddy->picture))
        notice["picture"] = core::answers::bytesValue(*picture);
  } catch (const std::exception&) {
    // A picture that cannot be read leaves the notice without one.
  }
  return notice;
}

}  // namespace desktop
