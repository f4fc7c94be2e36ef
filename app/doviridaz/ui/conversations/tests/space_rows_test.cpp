#include "app/doviridaz/ui/conversations/space_rows.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

struct Voice : ListNeighbours {
  std::optional<SpaceMessage> last;
  int present = 0;
  std::optional<std::string> own;
  std::optional<SpaceMessage> spaceLastMessage(const VoiceChannel&) override { return last; }
  int inCall(const VoiceChannel&) override { return present; }
  std::optional<std::string> ownIdIn(const VoiceChannel&) override { return own; }
  std::string nameOf(const std::string& id) override { return id == "k1" ? "Kim" : id; }
  int voiceUnread(const VoiceChannel&) override { return 2; }
};

TEST(SpaceRowsTest, SnippetTellsTheNewestMessageOrTheCall) {
  Voice voice;
  struct Case {
    std::optional<SpaceMessage> last;
    int present;
    const char* want;
  };
  voice.own = "me1";
  for (const auto& c : std::vector<Case>{{std::nullopt, 0, "No messages yet"},
                                         {std::nullopt, 2, "2 in voice · Join any time"},
                                         {SpaceMessage{"me1", "Me", "hi"}, 0, "You: hi"},
                                         {SpaceMessage{"k2", "Lee", "yo"}, 0, "Lee: yo"},
                                         {SpaceMessage{"k1", "", "ok"}, 3, "Kim: ok"}})
    EXPECT_EQ(spaceSnippet(c.last, c.present, voice.own, voice), c.want);
}

TEST(SpaceRowsTest, PlaceholdersHaveStableNegativeIdsAndNoFlags) {
  Voice voice;
  VoiceChannel space = voiceSpace("room-1", "Den");
  space.id = std::string(64, 'a');
  auto c = spacePlaceholder(space, voice);
  EXPECT_LT(c.id, 0);
  EXPECT_EQ(c.id, spacePlaceholder(space, voice).id);
  EXPECT_EQ(c.id, -1 - static_cast<std::int64_t>(stableHash(space.id) & 0x3FFFFFFF));
  EXPECT_EQ(c.people.at(0).address, "space:" + space.id);
  EXPECT_EQ(c.title(), "Den");
  EXPECT_TRUE(c.unread);
  EXPECT_FALSE(c.pinned || c.muted || c.archived || c.error || c.blocked || c.encrypted);
  auto chat = inboxPlaceholder(inboxChat("wa", "42", "Ann", Moment{}, 0));
  EXPECT_LT(chat.id, 0);
  EXPECT_EQ(chat.people.at(0).address, "wa:42");
  EXPECT_FALSE(chat.unread);
  EXPECT_EQ(stableHash(""), 2166136261u);
  EXPECT_STREQ(spaceKindIcon("files"), "folder");
  EXPECT_STREQ(spaceKindIcon("voice"), "headphones");
}

}  // namespace
}  // namespace doviridaz
