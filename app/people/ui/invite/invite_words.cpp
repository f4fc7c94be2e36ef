#include "app/people/ui/invite/invite_words.h"

#include "base/text.h"

namespace people {

std::string sendButtonWords(int picked) {
  if (picked == 0) return "Send invites";
  if (picked == 1) return "Send invite";
  return "Send " + std::to_string(picked) + " invites";
}

std::string byTextWords(int picked, int texted) {
  if (texted < 1) return {};
  if (texted == picked) return texted == 1 ? "By text" : "By text, one each";
  return std::to_string(picked - texted) + " in the app, " + std::to_string(texted) + " by text";
}

std::string askQuestionWords(int texted, bool canText, const std::string& onlyLabel) {
  if (canText)
    return "Send " + (texted == 1 ? std::string("an invite") : std::to_string(texted) + " invites") +
           " by text?";
  return "Share the invite with " + (texted == 1 ? onlyLabel : std::to_string(texted) + " people") + "?";
}

std::string askExplanationWords(int picked, int texted, bool canText, bool paired) {
  if (!canText)
    return "This phone can't send texts: the share sheet opens with the invite written, for you to send.";
  std::string text = std::string(paired ? "Sent from your phone" : "From your number") + ", one text each";
  const int friends = picked - texted;
  if (friends >= 1)
    text += ", and " + std::to_string(friends) + " " + (friends == 1 ? "friend" : "friends") +
            " invited in the app";
  return text + ". Once they set up Corvel, the invite will be waiting.";
}

std::string confirmWords(int texted, bool canText) {
  if (!canText) return "Share invite";
  return texted == 1 ? "Send text" : "Send " + std::to_string(texted) + " texts";
}

std::string emptyListWords(const std::string& query, bool unreadable) {
  const std::string asked(base::trimmed(query));
  if (!asked.empty()) return "Nobody called \"" + asked + "\". Type a whole number to text an invite to it.";
  if (unreadable)
    return "Your contacts can't be read here. Share the link, or add a friend by their username.";
  return "No friends or contacts yet. Share the link with anyone.";
}

}  // namespace people
