#include "app/people/ui/tirls_send/send_tirls_screen.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/core/state/root_seams.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/me/me.h"
#include "app/people/tirls/tirls_receipts.h"
#include "app/people/ui/tirls_send/tirls_sent_card.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"

namespace me {
namespace {

namespace ui = engine::ui;

class SendTirlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    Me::instance()._takeTirls(base::Json{{"n", 50}});
    core::rootSeams().sheet = [](const core::AppState&) { return settings::testing::settingsSheet(); };
  }
  void TearDown() override { core::rootSeams().sheet = nullptr; }
  void pump(ui::Child home) {
    ui::MediaData media;
    media.size = {900, 700};
    h.root().setMedia(media);
    h.resize({900, 700});
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, home));
    settle();
  }
  void settle() {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.settle();
    }
  }
  std::string png(const std::string& name) { return std::string(ZELKO_BINARY_DIR) + "/" + name; }

  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{900, 700}};
};

TEST_F(SendTirlsTest, TypingConfirmingAndSending) {
  std::vector<std::string> written;
  std::vector<std::pair<std::string, std::int64_t>> sends;
  auto screen = std::make_shared<SendTirlsScreen>("f00d", "Ana", [&](std::string text) -> base::Task<bool> {
    written.push_back(text);
    co_return true;
  });
  screen->sendWith = [&](std::string id, std::string note, std::int64_t n, std::string to,
                         SendTirlsScreen::SendText write) -> base::Task<TirlsCardSent> {
    sends.emplace_back(id, n);
    EXPECT_EQ(to, "f00d");
    const TirlsCard card{n, TirlsCard::tidyNote(note), id};
    base::Task<bool> writing = write(card.words());
    const bool wrote = co_await writing;
    co_return TirlsCardSent{card, 50 - n, TirlsReceipt{id, "me", to, n}, wrote};
  };
  pump(screen);
  EXPECT_TRUE(h.byText("You have 50 tessarin. Send some to Ana to say thanks.").found());
  EXPECT_TRUE(h.byText("Say how much tessarin to send.").found());
  h.tap(h.byKey("send-tirls-send"));
  settle();
  EXPECT_TRUE(sends.empty());  // off until the amount is valid

  h.tap(h.byKey("send-tirls-amount"));
  h.typeText("6a0");
  settle();
  EXPECT_TRUE(h.byText("You have 50 tessarin.").found());
  h.key(0xff08);  // BackSpace
  settle();
  EXPECT_TRUE(h.byText("Send 6 tessarin to Ana").found());
  EXPECT_TRUE(h.byText("A card in the chat tells Ana.").found());
  h.tap(h.byKey("send-tirls-note"));
  h.typeText("for lunch");
  settle();
  EXPECT_TRUE(h.writePng(png("tirls_send_screen.png")));

  h.tap(h.byKey("send-tirls-send"));
  settle();
  EXPECT_TRUE(h.byText("Send 6 tessarin to Ana? They can't be taken back.").found());
  EXPECT_TRUE(h.writePng(png("tirls_send_confirm.png")));
  h.tap(h.byKey("choice-Send 6 tessarin"));
  settle();
  h.advance(ui::ms(400));
  settle();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].second, 6);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(TirlsCard::of(written[0])->note, "for lunch");
  EXPECT_EQ(Me::instance().tirls(), 44);
  EXPECT_TRUE(h.byText("Sent 6 tessarin to Ana").found());
}

TEST_F(SendTirlsTest, SentCardsSayWhatTheRelayKnows) {
  const TirlsCard card{5, "thanks", std::string(32, 'c')};
  auto confirmed = std::make_shared<TirlsSentCard>(card, false, "Ana", "ana", "bo");
  auto repeated = std::make_shared<TirlsSentCard>(card, false, "Ana", "ana", "bo");
  repeated->repeated = true;
  auto column = std::make_shared<ui::Column>(
      ui::Children{ui::keyed("first", confirmed), ui::keyed("second", repeated)});
  column->crossAxisAlignment = ui::CrossAxisAlignment::start;
  pump(std::make_shared<ui::Padding>(ui::EdgeInsets::all(24), column));
  // The relay answered for the first card: its receipt is kept, and both cards follow.
  TirlsReceipts::instance().keep(TirlsReceipt{card.id, "ana", "bo", 5});
  settle();
  EXPECT_TRUE(h.byText("Ana sent you 5 tessarin").found());
  EXPECT_TRUE(h.byText("thanks").found());
  EXPECT_TRUE(h.byText("Tessarin card, repeated").found());
  EXPECT_TRUE(h.byText("The same 5 tessarin as the card above. Nothing more was sent.").found());
  EXPECT_TRUE(h.writePng(png("tirls_sent_cards.png")));
}

}  // namespace
}  // namespace me
