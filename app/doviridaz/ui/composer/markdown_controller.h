#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/message/edit_state.h"
#include "app/doviridaz/message/mention.h"
#include "app/doviridaz/message/text_range.h"
#include "app/doviridaz/ui/composer/draft_span.h"
#include "engine/ui/text_components.h"

namespace doviridaz {

// The composer's draft as it will look once sent: markup styled in place with its markers dimmed,
// mentions highlighted, the input method's composing range underlined. Positions are UTF-16.
class MarkdownController {
 public:
  explicit MarkdownController(engine::ui::TextEditingController& editing) : editing_(&editing) {}

  engine::ui::TextEditingController& editing() { return *editing_; }

  // Whether markup applies to this draft; absent or answering nothing means yes.
  std::function<std::optional<bool>()> markupOn;
  // The draft's mentions (a mention controller's list) and their look; mentions are drawn only with a look.
  std::function<std::vector<Mention>()> mentions;
  std::optional<SpanStyle> mentionStyle;
  // The input method's composing range in the text, empty when nothing is being composed.
  std::optional<TextRange> composing;

  bool markupApplies() const;
  DraftSpan buildTextSpan(const engine::ui::TextStyle& style, bool withComposing) const;

  // Toggle "> " on the selected lines; wrap the selection in a marker such as "**". One change each, with
  // the composing range dropped.
  void quoteSelection();
  void wrapSelection(const std::u16string& marker);

  // The same edits on a value; an invalid selection acts at the end of the text.
  static EditState quoted(const EditState& value);
  static EditState wrapped(const EditState& value, const std::u16string& marker);

 private:
  EditState value() const;
  void apply(const EditState& value);

  engine::ui::TextEditingController* editing_;
};

}  // namespace doviridaz
