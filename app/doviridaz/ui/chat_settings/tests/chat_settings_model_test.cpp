#include "app/doviridaz/ui/chat_settings/chat_settings_model.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "base/failure.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

using core::Json;

class ChatSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sms.install(calls);
    calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
  }
  std::unique_ptr<ChatSettingsModel> make(std::vector<core::Person> people) {
    auto model = std::make_unique<ChatSettingsModel>(sms, state, 7, std::move(people));
    model->onToast = [this](std::string text, bool danger) { toasts.emplace_back(std::move(text), danger); };
    model->copy = [this](const std::string& text) { copied = text; };
    base::drain();
    return model;
  }
  static core::Person person(std::string address, std::optional<std::string> name = std::nullopt) {
    return core::Person{std::move(address), std::move(name), std::nullopt, std::nullopt};
  }

  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link);
  core::AppState state;
  std::vector<std::pair<std::string, bool>> toasts;
  std::string copied;
};

TEST_F(ChatSettingsTest, TitleSealedLineAndPeople) {
  calls->answer("e2e", Json{{"address", "+1"}, {"state", "on"}, {"verified", true}, {"friend", "yes"}});
  auto model = make({person("+15550101", "Ann Lee")});
  EXPECT_EQ(model->title(), "Ann Lee");
  EXPECT_EQ(model->sealedLine(), "Friend · verified");
  EXPECT_EQ(model->peopleTitle(), "Person");
  auto rows = model->peopleRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].detail, "+15550101");
  model->pressPerson(rows[0]);
  EXPECT_EQ(copied, "+15550101");
  EXPECT_EQ(toasts.back().first, "Number copied");
  auto group = make({person("@ann"), person("+2", "Bo Park")});
  EXPECT_EQ(group->peopleTitle(), "2 people");
  EXPECT_EQ(group->title(), "@ann, Bo");
  EXPECT_FALSE(group->peopleRows()[0].detail);
  group->pressPerson(group->peopleRows()[0]);
  EXPECT_EQ(toasts.back().first, "Copied");
  EXPECT_EQ(make({})->title(), "Conversation");
}

TEST_F(ChatSettingsTest, SwitchesShowStoredValuesAndAFailureIsToldNotShownAsDone) {
  auto model = make({person("+1")});
  EXPECT_FALSE(model->muted());
  base::runUntilDone(model->setFlag("muted", true));
  base::drain();
  EXPECT_TRUE(model->muted());
  calls->fail("threadFlag", "phone asleep");
  base::runUntilDone(model->setFlag("pinned", true));
  base::drain();
  EXPECT_FALSE(model->pinned());
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back(), std::make_pair(std::string("Couldn't change that: phone asleep"), true));
}

TEST_F(ChatSettingsTest, ArchiveTwiceFlipsBack) {
  auto model = make({person("+1")});
  base::runUntilDone(model->flipArchived());
  EXPECT_TRUE(model->archived());
  EXPECT_EQ(toasts.back().first, "Archived");
  base::runUntilDone(model->flipArchived());
  EXPECT_FALSE(model->archived());
  EXPECT_EQ(toasts.back().first, "Moved back to Messages");
}

TEST_F(ChatSettingsTest, AnOlderLoadNeverOverwritesANewerOne) {
  auto model = make({person("+1")});
  calls->hold(true);
  auto first = model->load();
  base::drain();
  calls->threads()[7]["muted"] = true;
  auto second = model->load();
  base::drain();
  calls->release(1);  // the older answer, read before the change, comes first and is dropped
  base::drain();
  calls->hold(false);
  calls->release();
  base::runUntilDone(second);
  base::drain();
  EXPECT_TRUE(model->muted());
}

TEST_F(ChatSettingsTest, APhoneGroupIsNamedThroughTheFacade) {
  auto plain = make({person("+1"), person("+2")});
  EXPECT_FALSE(plain->showsPhoneGroupName()) << "the backend offers no names";
  calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link, std::set<std::string>{"threadName"});
  calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
  sms.install(calls);
  auto model = make({person("+1", "Ann"), person("+2", "Bo")});
  ASSERT_TRUE(model->showsPhoneGroupName());
  EXPECT_EQ(model->namePlaceholder(), "Ann, Bo");
  EXPECT_NE(model->groupNameNote().find("Only you see this name."), std::string::npos);
  base::runUntilDone(model->saveName("  Book club "));
  base::drain();
  EXPECT_EQ(toasts.back().first, "Named Book club");
  EXPECT_EQ(model->title(), "Book club");
  const auto before = toasts.size();
  base::runUntilDone(model->saveName("Book club"));
  EXPECT_EQ(toasts.size(), before) << "an unchanged name is not saved again";
  base::runUntilDone(model->saveName(""));
  base::drain();
  EXPECT_EQ(toasts.back().first, "Name removed");
  calls->fail("threadName", "no");
  base::runUntilDone(model->saveName("x"));
  EXPECT_EQ(toasts.back(), std::make_pair(std::string("Couldn't save the name"), true));
}

TEST_F(ChatSettingsTest, BubbleColourIsKeptPerThread) {
  auto model = make({person("+1")});
  EXPECT_EQ(model->bubble(), "");
  model->setBubble("indigo");
  EXPECT_EQ(state.choice("bubble_7", ""), "indigo");
  EXPECT_EQ(model->exportTitle(), "Unknown") << "the loaded row has no people of its own";
}

}  // namespace
}  // namespace doviridaz
