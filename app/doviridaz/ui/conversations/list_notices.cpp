#include "app/doviridaz/ui/conversations/list_notices.h"

namespace doviridaz {

std::string noticeKey(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::rcs:
      return "rcs_notice";
    case NoticeKind::words:
      return "words_later";
    case NoticeKind::history:
      return "history_partial";
  }
  return "";
}

std::vector<ListNotice> noticesFor(const NoticeFacts& facts, const core::AppState& state) {
  std::vector<ListNotice> out;
  if (facts.archived || facts.searching || facts.selecting || facts.otherTab || !facts.hasRows) return out;
  const auto& a = facts.arriving;
  if (a.oldInstalled && a.oldHasRcs && !facts.bridgedTexts && state.choice("rcs_notice", "on") != "off") {
    const std::string oldApp = a.oldLabel && !a.oldLabel->empty() ? *a.oldLabel : "your old texting app";
    out.push_back(
        {NoticeKind::rcs, "triangle-alert", "Texts from some people not arriving?",
         "If RCS chats were on in " + oldApp +
             ", people who use RCS are still sending you chats there, not texts. Your old RCS chats are "
             "kept there too.",
         "What to do", "What to do", "rcs-notice"});
  }
  if (state.choice("words_later", "off") == "on")
    out.push_back({NoticeKind::words, "key-round", "Write down your recovery words",
                   "Your username and password sign you in on another device. The 12 words are for when the "
                   "password is lost.",
                   "Show them", "Show my recovery words", "words-notice"});
  if (state.choice("history_partial", "off") == "on")
    out.push_back(
        {NoticeKind::history, "rotate-ccw-clock", std::nullopt,
         "Your newest conversations came from your other device. Older conversations stay on your other "
         "device.",
         std::nullopt, std::nullopt, "history-part-notice"});
  return out;
}

}  // namespace doviridaz
