#include "app/desktop/notices/desk_notices.h"

#include <charconv>

#include "app/core/facade/sms.h"
#include "app/core/words/translated.h"
#include "base/text.h"

namespace desktop {
namespace {

constexpr std::string_view kKeyPrefix = "chat:";
constexpr const char* kNewMessage = "New message";
constexpr base::Millis kAlertSpacing{2000};
constexpr std::size_t kMostLines = 4;

std::shared_ptr<DeskNotices>& published() {
  static std::shared_ptr<DeskNotices> notices;
  return notices;
}

std::string textForm(const base::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump();
}

}  // namespace

DeskNotices::DeskNotices(Hooks hooks, base::Clock& clock) : hooks_(std::move(hooks)), clock_(clock) {
  if (!hooks_.previewAllowed) hooks_.previewAllowed = [] { return true; };
  if (!hooks_.alert) hooks_.alert = [] {};
  if (!hooks_.plain) hooks_.plain = [](std::string_view text) { return std::string(text); };
  if (!hooks_.shell) hooks_.shell = []() -> ShellDoor* { return nullptr; };
  if (!hooks_.people)
    hooks_.people = [](std::int64_t thread) { return core::Sms::instance().people(thread); };
}

std::shared_ptr<DeskNotices> DeskNotices::current() {
  return published();
}

void DeskNotices::use(std::shared_ptr<DeskNotices> notices) {
  published() = std::move(notices);
}

void DeskNotices::reportFriend(const base::Json& event) {
  if (auto notices = published()) notices->friendMessage(event);
}

void DeskNotices::reportRead(std::int64_t thread) {
  if (auto notices = published()) notices->read(thread);
}

std::string DeskNotices::keyOf(std::int64_t thread) {
  return std::string(kKeyPrefix) + std::to_string(thread);
}

std::optional<std::int64_t> DeskNotices::threadOf(std::string_view key) {
  if (!key.starts_with(kKeyPrefix)) return std::nullopt;
  const std::string_view digits = key.substr(kKeyPrefix.size());
  std::int64_t thread = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), thread);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return thread;
}

void DeskNotices::friendMessage(const base::Json& event) {
  if (!event.is_object()) return;
  const auto thread = base::readInt(event, "thread");
  if (!thread) return;
  const base::Millis now = clock_.now();
  if (!lastAlert_ || now - *lastAlert_ >= kAlertSpacing || *lastAlert_ - now >= kAlertSpacing) {
    lastAlert_ = now;
    try {
      hooks_.alert();
    } catch (...) {
    }
  }
  std::vector<std::string> lines;
  if (auto list = event.find("lines"); list != event.end() && list->is_array()) {
    for (const auto& line : *list) {
      if (!line.is_object()) continue;
      auto body = line.find("body");
      lines.push_back(body == line.end() ? "" : textForm(*body));
    }
  }
  if (lines.empty()) {
    auto body = event.find("body");
    lines.push_back(body == event.end() ? "" : textForm(*body));
  }
  auto who = event.find("who");
  post(keyOf(*thread), who == event.end() ? "" : textForm(*who), bodyOf(lines));
}

void DeskNotices::text(const core::Conversation& conversation) {
  post(keyOf(conversation.id), conversation.title(), bodyOf({conversation.snippet}));
}

void DeskNotices::read(std::int64_t thread) {
  if (!hooks_.notifier) return;
  try {
    hooks_.notifier->remove(keyOf(thread));
  } catch (...) {
  }
}

void DeskNotices::pressed(const std::string& key) {
  if (auto thread = threadOf(key)) openInShell(*thread);
}

base::Task<void> DeskNotices::openInShell(std::int64_t thread) {
  co_await base::boundTo(lifetime_);
  try {
    ShellDoor* shell = hooks_.shell();
    for (int waits = 0; !shell && waits < kShellWaits; ++waits) {
      co_await base::sleep(kShellWaitStep, clock_);
      shell = hooks_.shell();
    }
    if (!shell || !shell->mounted()) co_return;
    std::vector<core::Person> people = co_await hooks_.people(thread);
    // The window may have gone while the people were fetched.
    shell = hooks_.shell();
    if (!shell || !shell->mounted()) co_return;
    shell->home();
    shell->openThread(thread, std::move(people));
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

std::string DeskNotices::bodyOf(const std::vector<std::string>& lines) const {
  bool preview = false;
  try {
    preview = hooks_.previewAllowed();
  } catch (...) {
  }
  if (!preview) return core::t(kNewMessage);
  const std::size_t first = lines.size() > kMostLines ? lines.size() - kMostLines : 0;
  std::string body;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const std::string line(base::trimmed(hooks_.plain(lines[i])));
    if (line.empty()) continue;
    if (!body.empty()) body += '\n';
    body += line;
  }
  return body.empty() ? core::t(kNewMessage) : body;
}

void DeskNotices::post(const std::string& key, const std::string& title, const std::string& body) {
  if (!hooks_.notifier) return;
  try {
    hooks_.notifier->post(key, title, body);
  } catch (...) {
  }
}

}  // namespace desktop
