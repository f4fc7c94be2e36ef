#include "app/doviridaz/message/reactions.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

const std::string kHeart = "\u2764\uFE0F";

ParsedReaction quoted(std::string emoji, std::string quote, bool removed = false) {
  return ParsedReaction{std::move(emoji), std::move(quote), false, removed};
}
ParsedReaction media(std::string emoji) {
  return ParsedReaction{std::move(emoji), std::nullopt, true, false};
}

TEST(Reactions, Parse) {
  const std::vector<std::pair<std::string, std::optional<ParsedReaction>>> cases = {
      {"Loved \u201Csee you at 8\u201D", quoted(kHeart, "see you at 8")},
      {"loved \u201Cx\u201D", quoted(kHeart, "x")},
      {"Emphasised \u201Cx\u201D", quoted("\u203C\uFE0F", "x")},
      {"Reacted \U0001F525 to \u201Cok\u201D", quoted("\U0001F525", "ok")},
      {"Reacted fire to \u201Cok\u201D", std::nullopt},
      {"\U0001F525 to \u201Cok\u201D", quoted("\U0001F525", "ok")},
      {"Removed a heart from \u201Cok\u201D", quoted(kHeart, "ok", true)},
      {"Removed \u2764\uFE0F from \u201Cok\u201D", quoted(kHeart, "ok", true)},
      {"Removed an emphasis from \u201Cok\u201D", quoted("\u203C\uFE0F", "ok", true)},
      {"Liked an image", media("\U0001F44D")},
      {"Liked a voice message", media("\U0001F44D")},
      {"Liked this", std::nullopt},
      {"Loved \u201Ex\u201C", quoted(kHeart, "x")},
      {"Loved \u201Cx\u201E", std::nullopt},
      {"Loved \u201C  \u201D", std::nullopt},
      {"Reacted \U0001F525 to \u201Cline one\nline two\u201D", quoted("\U0001F525", "line one\nline two")},
      {"", std::nullopt},
      {"Loved \u201C" + std::string(2000, 'x') + "\u201D", std::nullopt},
  };
  for (const auto& [text, parsed] : cases) {
    EXPECT_EQ(parseReaction(text), parsed) << text;
  }
}

TEST(Reactions, QuoteMatches) {
  EXPECT_TRUE(quoteMatches("see you at\u2026", "See  you at 8 tonight"));
  EXPECT_TRUE(quoteMatches("see you at...", "see you at 8"));
  EXPECT_FALSE(quoteMatches("ab\u2026", "abc"));
  EXPECT_TRUE(quoteMatches("ab\u2026", "ab\u2026"));
  EXPECT_TRUE(quoteMatches("\U0001F525 nice \U0001F525", "nice"));
  EXPECT_TRUE(quoteMatches("it\u2019s \u201Cfine\u201D", "It's \"fine\""));
  EXPECT_FALSE(quoteMatches("", ""));
  EXPECT_FALSE(quoteMatches("other", "nice"));
}

core::Message message(std::int64_t id, std::string body, std::string address = "+1 (555) 010-2030") {
  core::Message m;
  m.id = id;
  m.kind = "sms";
  m.address = std::move(address);
  m.body = std::move(body);
  m.date = core::Moment(std::chrono::milliseconds(id * 1000));
  return m;
}

TEST(Reactions, FoldKeepsOneReactionPerPersonAndEmoji) {
  // Newest first, as the facade gives them.
  std::vector<core::Message> thread = {
      message(4, "Loved \u201Csee you\u201D", "5550102030"),
      message(3, "Loved \u201Csee you\u201D"),
      message(2, "see you"),
      message(1, "Liked \u201Cnothing like this\u201D"),
  };
  auto folded = foldReactions(thread);
  ASSERT_EQ(folded.messages.size(), 2u);
  EXPECT_EQ(folded.messages[0].id, 2);
  EXPECT_EQ(folded.messages[1].id, 1);  // no target: stays as text
  ASSERT_EQ(folded.reactions.size(), 1u);
  const auto& hearts = folded.reactions.at("sms:2");
  ASSERT_EQ(hearts.size(), 1u);
  EXPECT_EQ(hearts[0], (Reaction{kHeart, "5550102030", core::Moment(std::chrono::seconds(4))}));

  thread.insert(thread.begin(), message(5, "Removed a heart from \u201Csee you\u201D", "15550102030"));
  folded = foldReactions(thread);
  EXPECT_TRUE(folded.reactions.empty());
  EXPECT_EQ(folded.messages.size(), 2u);
}

TEST(Reactions, FoldLimitsAndPhoneReportedReactions) {
  std::vector<core::Message> thread;
  auto withPicture = message(1000, "Loved \u201Ctarget\u201D");
  withPicture.parts.push_back(core::Attachment{});
  thread.push_back(withPicture);  // never a reaction
  thread.push_back(message(999, "Loved \u201Ctarget\u201D"));
  for (int i = 0; i < 400; ++i) {
    thread.push_back(message(998 - i, "filler"));
  }
  thread.push_back(message(1, "target"));  // 401 back from the reaction
  auto reported = message(2, "filler");
  reported.reactions = {"\U0001F44D", "\U0001F44D"};
  thread[thread.size() - 2] = reported;
  const auto folded = foldReactions(thread);
  EXPECT_EQ(folded.messages.size(), thread.size());
  ASSERT_EQ(folded.reactions.size(), 1u);
  EXPECT_EQ(folded.reactions.at("sms:2"),
            (std::vector<Reaction>{{"\U0001F44D", "?", core::Moment(std::chrono::seconds(2))}}));
}

TEST(Reactions, TextAndSnippet) {
  auto target = message(1, std::string(121, 'a'));
  target.body[99] = ' ';
  EXPECT_EQ(reactionText(kHeart, target, false), "Loved \u201C" + std::string(99, 'a') + "\u2026\u201D");
  target.body = std::string(120, 'b');
  EXPECT_EQ(reactionText(kHeart, target, false), "Loved \u201C" + target.body + "\u201D");
  target.body = "";
  core::Attachment video;
  video.type = "video/mp4";
  target.parts = {video};
  EXPECT_EQ(reactionText(kHeart, target, false), "Loved a video");
  target.parts = {};
  EXPECT_EQ(reactionText("\U0001F525", target, false), "Reacted \U0001F525 to an image");
  target.body = "ok";
  EXPECT_EQ(reactionText("\U0001F44D", target, true), "Removed a like from \u201Cok\u201D");
  EXPECT_EQ(reactionText("\U0001F525", target, true), "Removed \U0001F525 from \u201Cok\u201D");

  EXPECT_EQ(reactionSnippet("Loved \u201Cx\u201D"), "Reacted " + kHeart + " to \u201Cx\u201D");
  EXPECT_EQ(reactionSnippet("Disliked a picture"), "Reacted \U0001F44E to a picture");
  EXPECT_EQ(reactionSnippet("hello"), std::nullopt);
}

TEST(Reactions, EmojiRuns) {
  EXPECT_TRUE(isEmojiRun("\U0001F44D\U0001F3FD"));
  EXPECT_TRUE(isEmojiRun(kHeart));
  EXPECT_FALSE(isEmojiRun("1\uFE0F\u20E3"));
  EXPECT_FALSE(isEmojiRun("a"));
  EXPECT_FALSE(isEmojiRun(""));
  std::string thirteen;
  for (int i = 0; i < 13; ++i) {
    thirteen += "\U0001F525";
  }
  EXPECT_FALSE(isEmojiRun(thirteen));
  EXPECT_TRUE(isEmojiRun(thirteen, 64));
}

}  // namespace
}  // namespace doviridaz
