#pragma once

// The two small lists that open above a composer box: emoji for a typed shortcode, people for a typed
// mention. Each shows nothing when it has no rows.

#include <functional>
#include <optional>
#include <vector>

#include "app/doviridaz/message/mention_person.h"
#include "app/doviridaz/ui/composer/draft_span.h"
#include "app/doviridaz/ui/composer/emoji_shortcode_suggester.h"
#include "engine/ui/component.h"
#include "vendrel/src/tokens/tokens.h"

namespace doviridaz {

class EmojiSuggestions : public engine::ui::StatefulComponent {
 public:
  explicit EmojiSuggestions(EmojiShortcodeSuggester& suggester) : suggester(&suggester) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  EmojiShortcodeSuggester* suggester;
};

class MentionSuggestions : public engine::ui::StatelessComponent {
 public:
  MentionSuggestions(std::vector<MentionPerson> people, int index,
                     std::function<void(const MentionPerson&)> onPick)
      : people(std::move(people)), index(index), onPick(std::move(onPick)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::vector<MentionPerson> people;
  int index = 0;
  std::function<void(const MentionPerson&)> onPick;
  // A person's name colour, or nothing for the page ink.
  std::function<std::optional<vendrel::Color>(const MentionPerson&)> colorOf;
};

// A mention's look: `on` (else the accent) in weight 600 over the accent at alpha 0.16.
SpanStyle mentionStyle(const vendrel::Tokens& tokens, std::optional<vendrel::Color> on = std::nullopt);
// The card's label for a number of people.
std::string mentionListLabel(std::size_t count);

}  // namespace doviridaz
