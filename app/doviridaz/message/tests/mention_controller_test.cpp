#include "app/doviridaz/message/mention_controller.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

MentionPerson person(std::string id, std::u16string name) {
  return MentionPerson{std::move(id), std::move(name), std::nullopt, false, 0};
}

// Types like the field does: the whole new value at once.
void type(MentionController& controller, const std::string& text, int caret) {
  controller.editing().setValue(text, caret, caret);
}

TEST(MentionController, PickingAQueryWritesTheMention) {
  MentionController controller;
  type(controller, "hi @an", 6);
  const auto query = controller.query();
  ASSERT_TRUE(query);
  int heard = 0;
  controller.addListener([&] { ++heard; });
  controller.pick(*query, person("u:1", u"Ann  Lee"));
  EXPECT_EQ(controller.editing().text(), "hi @Ann Lee ");
  EXPECT_EQ(controller.editing().extent(), 12);
  EXPECT_EQ(controller.mentions(), (std::vector<Mention>{{3, 8, "u:1"}}));
  EXPECT_EQ(controller.shown(), controller.mentions());
  EXPECT_GE(heard, 2);

  // Followed by a space already: no second space, the caret goes after it.
  type(controller, "@b x", 2);
  controller.pick(MentionQuery{0, u"b"}, person("u:2", u"Bo"));
  EXPECT_EQ(controller.editing().text(), "@Bo x");
  EXPECT_EQ(controller.editing().extent(), 4);
}

TEST(MentionController, EditsMoveKeepOrDropMentions) {
  MentionController controller;
  controller.load("hi @Ann x", {{3, 4, "a"}});
  type(controller, "ohi @Ann x", 1);
  EXPECT_EQ(controller.mentions(), (std::vector<Mention>{{4, 4, "a"}}));
  type(controller, "ohi @Ann! x", 9);
  EXPECT_EQ(controller.mentions(), (std::vector<Mention>{{4, 4, "a"}}));
  controller.editing().select(7, 7);  // inside the name
  type(controller, "ohi @Annn! x", 8);
  EXPECT_TRUE(controller.mentions().empty());
}

TEST(MentionController, BackspaceTakesTheWholeMention) {
  MentionController controller;
  controller.load("hi @Ann x", {{3, 4, "a"}});
  controller.editing().select(7, 7);
  type(controller, "hi @An x", 6);
  EXPECT_EQ(controller.editing().text(), "hi  x");
  EXPECT_EQ(controller.editing().extent(), 3);
  EXPECT_TRUE(controller.mentions().empty());
}

TEST(MentionController, MentionStartsAtTheCaret) {
  MentionController controller;
  type(controller, "hello", 5);
  controller.mention(person("u:1", u"Ann"));
  EXPECT_EQ(controller.editing().text(), "hello @Ann ");
  EXPECT_EQ(controller.mentions(), (std::vector<Mention>{{6, 4, "u:1"}}));
  controller.clear();
  EXPECT_EQ(controller.editing().text(), "");
  EXPECT_TRUE(controller.mentions().empty());
}

}  // namespace
}  // namespace doviridaz
