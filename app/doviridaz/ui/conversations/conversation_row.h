#pragma once

// The one row of every conversation-like entry: a face, the title with its marks and time, and a
// preview with the unread mark. It draws what it is given; every action is the caller's.

#include <functional>
#include <optional>
#include <string>

#include "app/core/records/conversation.h"
#include "engine/ui/component.h"

namespace vendrel {
class Tokens;
}

namespace doviridaz {

class ConversationRow : public engine::ui::StatelessComponent {
 public:
  explicit ConversationRow(core::Conversation conversation) : conversation(std::move(conversation)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  core::Conversation conversation;
  core::Moment now{};  // the day the dates are told against
  bool showTime = true;
  std::optional<int> inVoice;
  std::optional<int> unreadCount;
  bool mentioned = false;
  std::optional<std::string> summary;
  std::function<void()> onTap;
  std::function<void()> onLongPress;
  std::function<void()> onSecondaryTap;
  bool selecting = false;
  bool selected = false;

  // The line under the title: the first of a draft, a failed send, a summary and the snippet.
  struct Preview {
    std::string lead;  // drawn in the danger colour
    std::string text;
    bool summary = false;
  };
  static Preview previewOf(const core::Conversation& conversation, const std::optional<std::string>& summary);
  // The last message as the row shows it: a reaction's sentence, else its words without markup, on one line.
  static std::string snippetPreview(const std::string& snippet);
  static std::string badgeText(std::optional<int> count, bool mentioned);
  // What follows an unread name in the dial-up look: " (new)", " (@)" or the full count in parentheses.
  static std::string dialupSuffix(std::optional<int> count, bool mentioned);

 private:
  // The dial-up look of the retro chrome: flat lines on the chrome with a rule under each row.
  engine::ui::Child dialup(const vendrel::Tokens& tokens) const;
};

}  // namespace doviridaz
