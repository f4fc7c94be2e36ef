#include "app/doviridaz/ui/conversations/list_notices.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

std::vector<std::string> keys(const std::vector<ListNotice>& notices) {
  std::vector<std::string> out;
  for (const auto& n : notices)
    out.push_back(n.key);
  return out;
}

TEST(ListNoticesTest, EachShowsByItsSettingAndAllHideWhileTheUserIsBusy) {
  core::AppState state;
  NoticeFacts facts;
  facts.hasRows = true;
  EXPECT_TRUE(noticesFor(facts, state).empty()) << "no arriving facts: no RCS notice; words and history off";
  facts.arriving.oldInstalled = true;
  facts.arriving.oldHasRcs = true;
  state.set("words_later", "on");
  state.set("history_partial", "on");
  auto all = noticesFor(facts, state);
  EXPECT_EQ(keys(all), (std::vector<std::string>{"rcs-notice", "words-notice", "history-part-notice"}));
  EXPECT_NE(all[0].body.find("in your old texting app,"), std::string::npos);
  facts.arriving.oldLabel = "Messages";
  EXPECT_NE(noticesFor(facts, state)[0].body.find("in Messages,"), std::string::npos);
  for (auto busy :
       {&NoticeFacts::archived, &NoticeFacts::searching, &NoticeFacts::selecting, &NoticeFacts::otherTab}) {
    NoticeFacts b = facts;
    b.*busy = true;
    EXPECT_TRUE(noticesFor(b, state).empty());
  }
  NoticeFacts empty = facts;
  empty.hasRows = false;
  EXPECT_TRUE(noticesFor(empty, state).empty());
  NoticeFacts bridged = facts;
  bridged.bridgedTexts = true;
  EXPECT_EQ(keys(noticesFor(bridged, state)).front(), "words-notice");
  state.set(noticeKey(NoticeKind::rcs), "off");
  state.set(noticeKey(NoticeKind::words), "off");
  EXPECT_EQ(keys(noticesFor(facts, state)), (std::vector<std::string>{"history-part-notice"}));
}

}  // namespace
}  // namespace doviridaz
