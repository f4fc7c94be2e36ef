#pragma once

#include <functional>
#include <string>

#include "app/people/tirls/tirls_card.h"
#include "engine/ui/component.h"

namespace me {

// A credit send in a chat, for both sides: it checks itself against the relay's receipts and says whether
// the send is confirmed, still being checked, refused or a repeat.
class TirlsSentCard : public engine::ui::StatefulComponent {
 public:
  TirlsSentCard(TirlsCard card, bool mine, std::string name, std::string from, std::string to)
      : card(std::move(card)), mine(mine), name(std::move(name)), from(std::move(from)), to(std::move(to)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  TirlsCard card;
  bool mine;
  std::string name;
  std::string from;
  std::string to;
  bool repeated = false;
  double maxWidth = 320;
  std::function<void()> onMenu;
  // When given, the card is drawn by it as one line of text.
  std::function<engine::ui::Child(const std::string& text)> line;
};

}  // namespace me
