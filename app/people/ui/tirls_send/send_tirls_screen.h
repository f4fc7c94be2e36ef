#pragma once

#include <functional>
#include <string>

#include "app/people/tirls/send_tirls_model.h"
#include "engine/ui/component.h"

namespace me {

// Sending a little credit to a friend from a one-to-one chat: how much, an optional note, a confirmation,
// then the send and a card in the chat. Pops itself after a send that moved the credit.
class SendTirlsScreen : public engine::ui::StatefulComponent {
 public:
  using SendText = std::function<base::Task<bool>(std::string text)>;
  SendTirlsScreen(std::string friendId, std::string name, SendText sendText)
      : friendId(std::move(friendId)), name(std::move(name)), sendText(std::move(sendText)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::string friendId;
  std::string name;
  SendText sendText;
  // How the credit moves; the relay in use (sendTirlsCard over TirlsApi::live) unless a test gives another.
  std::function<base::Task<TirlsCardSent>(std::string id, std::string note, std::int64_t n, std::string to,
                                          SendText write)>
      sendWith;
};

}  // namespace me
