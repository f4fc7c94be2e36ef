#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_model.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_screen.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;

core::Person ann() {
  return core::Person{"+15550101", std::string("Ann"), std::nullopt, std::nullopt};
}

struct Setup {
  Json e2e;
  std::set<std::string> can;
};

std::string detailFor(const Setup& setup) {
  core::Sms sms;
  auto calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link, setup.can);
  sms.install(calls);
  calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
  calls->answer("e2e", setup.e2e);
  core::AppState state;
  ChatSettingsModel model(sms, state, 7, {ann()});
  model.load();
  base::drain();
  return model.encryptionDetail();
}

TEST(ChatPrivacy, EncryptionDetailBySealingStateAndWhatTheFacadeOffers) {
  const std::set<std::string> off{"e2eOff"};
  const std::set<std::string> offer{"e2eOffer"};
  struct Case {
    Json e2e;
    std::set<std::string> can;
    std::string detail;
  };
  const std::vector<Case> cases{
      {{{"state", "on"}, {"plain", 1}},
       off,
       "On, but Ann's last text came without it. They may not be able to read what you send."},
      {{{"state", "on"}, {"plain", 3}},
       {},
       "On, but Ann's last 3 texts came without it. They may not be able to read what you send. It is turned "
       "off from the phone."},
      {{{"state", "on"}, {"verified", true}}, off, "On, and the safety number is verified."},
      {{{"state", "on"}}, off, "On. Compare the safety number to be sure nobody is in the middle."},
      {{{"state", "on"}, {"verified", true}},
       {},
       "On, and the safety number is verified. It is turned off from the phone."},
      {{{"state", "on"}}, {}, "On. It is turned off, and its safety number compared, from the phone."},
      {{{"state", "pending"}, {"changed", true}}, {}, "Ann sent a NEW key. Review it before accepting."},
      {{{"state", "pending"}}, {}, "Ann sent their key and waits for your yes."},
      {{{"state", "offered"}}, {}, "Your key was sent. It starts when Ann accepts."},
      {{{"state", "none"}, {"hasZelko", true}},
       offer,
       "Ann has Corvel too: your texts can go sealed so only your two phones read them."},
      {{{"state", "none"}}, offer, "Off. It needs Ann to have Corvel too."},
      {{{"state", "none"}}, {}, "Off. It is turned on from the phone."},
  };
  for (const auto& c : cases) {
    Json e2e = c.e2e;
    e2e["address"] = "+15550101";
    EXPECT_EQ(detailFor({e2e, c.can}), c.detail) << e2e.dump();
  }
}

TEST(ChatPrivacy, ThePrivacySectionAndItsEncryptionRow) {
  core::Sms sms;
  auto calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link, std::set<std::string>{"e2eOffer"});
  sms.install(calls);
  calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
  calls->answer("e2e", Json{{"address", "+15550101"}, {"state", "none"}, {"hasZelko", true}});
  core::AppState state;
  int asked = 0;
  auto page = std::make_shared<ChatSettingsScreen>(sms, state, 7, std::vector<core::Person>{ann()});
  page->showEncryptionChoices = [&](const core::Person& person, const core::E2eState& e2e,
                                    std::function<void()>) {
    EXPECT_EQ(person.address, "+15550101");
    EXPECT_TRUE(e2e.hasZelko);
    ++asked;
  };
  ui::Harness h({480, 900});
  h.pump(settings::testing::themed(page));
  for (int i = 0; i < 6; ++i) {
    base::drain();
    h.pump();
  }
  h.settle();
  ASSERT_TRUE(h.byKey(ui::Key("chat-encryption")).found());
  EXPECT_TRUE(
      h.byText("Ann has Corvel too: your texts can go sealed so only your two phones read them.").found());
  h.tap(h.byKey(ui::Key("chat-encryption")));
  h.settle();
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/chat_settings_privacy.png"));

  // Standalone, with no friendship standing: no privacy section at all.
  sms.setStandalone(true);
  ui::Harness alone({480, 900});
  alone.pump(settings::testing::themed(
      std::make_shared<ChatSettingsScreen>(sms, state, 7, std::vector<core::Person>{ann()})));
  for (int i = 0; i < 6; ++i) {
    base::drain();
    alone.pump();
  }
  alone.settle();
  EXPECT_FALSE(alone.byKey(ui::Key("chat-privacy")).found());
}

TEST(ChatLook, BackgroundNamedAndBubblesChosenForThisConversationAlone) {
  core::Sms sms;
  auto calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link);
  sms.install(calls);
  calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
  core::AppState state;
  ui::Harness h({480, 1100});
  h.pump(settings::testing::themed(
      std::make_shared<ChatSettingsScreen>(sms, state, 7, std::vector<core::Person>{ann()})));
  for (int i = 0; i < 6; ++i) {
    base::drain();
    h.pump();
  }
  h.settle();
  EXPECT_TRUE(h.byText("Same as every chat").found());
  EXPECT_TRUE(h.byText("For this conversation alone, on this computer. The phone keeps what it wears there.")
                  .found());
  h.tap(h.byKey(ui::Key("bubble-indigo")));
  h.settle();
  EXPECT_EQ(state.choice("bubble_7", ""), "indigo");
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/chat_settings_look.png"));
  h.tap(h.byKey(ui::Key("bubble-same")));
  h.settle();
  EXPECT_EQ(state.choice("bubble_7", "unset"), "");
  EXPECT_FALSE(h.byKey(ui::Key("chat-export")).found()) << "no export without the export of chats";
}

}  // namespace
}  // namespace doviridaz
