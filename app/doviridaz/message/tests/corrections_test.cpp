#include "app/doviridaz/message/corrections.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

core::Message message(std::int64_t id, std::string body, bool outgoing = true, bool edited = false) {
  core::Message m;
  m.id = id;
  m.kind = "sms";
  m.body = std::move(body);
  m.outgoing = outgoing;
  m.edited = edited;
  return m;
}

std::vector<std::int64_t> ids(const std::vector<core::Message>& messages) {
  std::vector<std::int64_t> out;
  for (const auto& m : messages) {
    out.push_back(m.id);
  }
  return out;
}

TEST(Corrections, FoldOnlyOntoEditedOutgoingMessages) {
  auto fold = foldCorrections(
      {message(3, "Correction: see you at 9 "), message(2, "other"), message(1, "see you at 9", true, true)});
  EXPECT_EQ(ids(fold.messages), (std::vector<std::int64_t>{2, 1}));
  EXPECT_EQ(fold.corrected, (std::set<std::string>{"sms:1"}));

  fold = foldCorrections({message(3, "Correction: see you at 9"), message(1, "see you at 9", true, false)});
  EXPECT_EQ(ids(fold.messages), (std::vector<std::int64_t>{3, 1}));
  EXPECT_TRUE(fold.corrected.empty());

  fold = foldCorrections(
      {message(3, "Correction: x", false), message(2, "correction: x"), message(1, "x", true, true)});
  EXPECT_EQ(ids(fold.messages), (std::vector<std::int64_t>{3, 2, 1}));

  // Two corrections with one text: the newer onto the nearer message.
  fold = foldCorrections({message(4, "Correction: x"), message(3, "Correction: x"),
                          message(2, "x", true, true), message(1, "x", true, true)});
  EXPECT_EQ(ids(fold.messages), (std::vector<std::int64_t>{2, 1}));
  EXPECT_EQ(fold.corrected, (std::set<std::string>{"sms:1", "sms:2"}));
  EXPECT_EQ(correctionText("see you at 9"), "Correction: see you at 9");
}

TEST(Corrections, DirectReplies) {
  EXPECT_EQ(dmReplyOf("> hi\nyes"), std::make_pair(std::string("hi"), std::string("yes")));
  for (const auto* none : {"> hi", ">hi\nyes", ">   \nyes", "> hi\n  "}) {
    EXPECT_EQ(dmReplyOf(none), std::nullopt) << none;
  }
  EXPECT_EQ(dmReplyShown("> hi\nyes"), "yes");
  EXPECT_EQ(dmReplyShown("plain"), "plain");
  EXPECT_EQ(dmReplyQuote(message(1, "> old quote\nnew text\nsecond line")), "new text");
  EXPECT_EQ(dmReplyQuote(message(1, "")), "A picture or a file");
  EXPECT_EQ(dmReplyQuote(message(1, std::string(81, 'a'))), std::string(79, 'a') + "\u2026");
  EXPECT_EQ(dmReplyQuote(message(1, std::string(80, 'a'))), std::string(80, 'a'));
  EXPECT_EQ(dmReplyBody(message(1, "hello"), "hi there"), "> hello\nhi there");
}

}  // namespace
}  // namespace doviridaz
