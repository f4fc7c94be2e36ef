#pragma once

// Friend messages that another feature wrote as machine-readable texts (files offered to a friend, a credit
// send, the wallet texts) show as cards in place of their words. This holds the rules that recognise them
// and find the friend they concern; the cards themselves come from the features that write those texts,
// through `ThreadCards`, which shows none until they exist.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records/message.h"
#include "app/core/records/person.h"
#include "app/doviridaz/people/buddy.h"
#include "engine/ui/component.h"

namespace doviridaz {

// The friend of a one-to-one username chat, among the accepted friends (one per username), when this
// device writes to friends itself (not through a paired phone, unless it is the computer's own account).
std::optional<Buddy> creditFriendOf(const std::vector<core::Person>& people, bool group, bool paired,
                                    bool deskOwn, const std::vector<Buddy>& friends);

// A file card's text: in a username chat, a message that is no notice and has no parts, whose body starts
// (after leading white space) with a paperclip and a space.
bool fileCardLike(const core::Message& message, bool byName);
// A wallet text: "I sent you ", "My wallet address is ", the address question, or "I'm asking for ".
bool walletCardLike(const std::string& body);
// The text a tick of the rail shows: a file card's caption alone, else the body.
std::string railText(const core::Message& line, bool notice);

// Where the cards of those features come from.
class ThreadCards {
 public:
  virtual ~ThreadCards() = default;
  // The card for the line at `index` of `lines` (newest first), or none; `menu` opens the message's menu.
  virtual engine::ui::Child cardFor(const core::Message&, const std::vector<core::Message>&, std::size_t,
                                    double /*maxWidth*/, std::function<void()> /*menu*/) {
    return nullptr;
  }
  // Whether the chat has a wallet friend and the wallet is on; opening the per-chat wallet panel.
  virtual bool walletShown(const std::optional<Buddy>&) const { return false; }
  virtual void openWallet(engine::ui::BuildContext&, const Buddy&, const std::vector<core::Message>&) {}
};

ThreadCards& threadCards();

}  // namespace doviridaz
