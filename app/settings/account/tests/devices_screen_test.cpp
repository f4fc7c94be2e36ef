#include "app/settings/account/devices_screen.h"

#include <gtest/gtest.h>

#include "app/settings/account/devices_model.h"
#include "app/settings/account/tests/account_screen_fixture.h"
#include "base/clock.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using settings::testing::AccountScreenFixture;
using vendrel::make;

net::AccountDevice deviceOf(std::string id, std::string name, std::string platform, bool isThis = false) {
  net::AccountDevice device;
  device.id = std::move(id);
  device.name = std::move(name);
  device.platform = std::move(platform);
  device.isThis = isThis;
  device.seenAt = "2025-02-03";
  return device;
}

class DevicesScreenTest : public AccountScreenFixture {
 protected:
  DevicesScreenTest() : AccountScreenFixture({720, 1000}) {
    account->list = {deviceOf("p1", "Pixel", "android"), deviceOf("w1", "", "web"),
                     deviceOf("me", "Desk", "linux", true)};
  }
  void show(ui::Child screen) {
    open(std::move(screen));
    settle();
  }
};

TEST_F(DevicesScreenTest, ThisDeviceFirstAndARemovalThatFailsKeepsTheList) {
  state.set("history_note", "History sent to Pixel on 3 Feb 2025");
  show(make<DevicesScreen>(account));
  EXPECT_EQ(account->calls, std::vector<std::string>{"devices"});
  EXPECT_TRUE(h.byText("This device").found());
  EXPECT_TRUE(h.byText("A device").found());
  EXPECT_LT(h.byKey("device-me").rect().top, h.byKey("device-p1").rect().top);
  EXPECT_TRUE(
      h.byText("History sent to Pixel on 3 Feb 2025. Your conversations with friends go to each device "
               "signed in on your account, once. If you don't know that device, remove it and change "
               "your password.")
          .found());
  h.writePng(ZELKO_BINARY_DIR "/account_devices.png");
  h.tap(h.byKey("device-me"));  // this device has no action
  settle();
  EXPECT_FALSE(h.byText("Remove").found());
  account->failure = "The relay server can't be reached right now.";
  h.tap(h.byKey("device-p1"));
  settle();
  EXPECT_TRUE(h.byText("Remove Pixel from your account?").found());
  h.tap(h.byText("Remove"));
  settle();
  EXPECT_EQ(account->calls.back(), "remove p1");
  EXPECT_TRUE(h.byText("The relay server can't be reached right now.").found());
  EXPECT_TRUE(h.byKey("device-p1").found());
  account->failure.reset();
  h.tap(h.byKey("device-w1"));
  settle();
  EXPECT_TRUE(h.byText("Remove this device from your account?").found());
  h.tap(h.byText("Remove"));
  settle();
  EXPECT_FALSE(h.byKey("device-w1").found());
  EXPECT_FALSE(h.byText("The relay server can't be reached right now.").found());
}

TEST_F(DevicesScreenTest, StrangersShowAboveTheListUntilMarkedAsMine) {
  show(make<DevicesScreen>(account));
  EXPECT_FALSE(h.byKey("devices-strangers").found());  // no watch: absent, not empty
  h.byKey("nav").state<ui::NavigatorState>().pop();
  settle();
  const std::int64_t now = base::Clock::current().epochMs();
  const std::string first(32, 'b'), second(32, 'c');
  auto& strangers = account->watchStrangers();
  EXPECT_TRUE(strangers.warned().empty());
  show(make<DevicesScreen>(account));
  EXPECT_FALSE(h.byKey("devices-strangers").found());  // a watch without warnings shows nothing either
  account->strangerStore.set(
      "acct_strangers", "{\"" + first + "\":{\"f\":" + std::to_string(now - 86'400'000) +
                            ",\"l\":1,\"m0\":1,\"m\":1,\"w\":1},\"" + second + "\":{\"f\":" +
                            std::to_string(now - 2 * 86'400'000) + ",\"l\":1,\"m0\":1,\"m\":1,\"w\":1}}");
  h.byKey("nav").state<ui::NavigatorState>().pop();
  account->watch_.reset();
  auto& read = account->watchStrangers();
  ASSERT_EQ(read.warned().size(), 2u);
  show(make<DevicesScreen>(account));
  ASSERT_TRUE(h.byKey("devices-strangers").found());
  EXPECT_LT(h.byKey("stranger-" + second).rect().top, h.byKey("stranger-" + first).rect().top);
  EXPECT_LT(h.byKey("devices-strangers").rect().top, h.byKey("device-me").rect().top);
  EXPECT_TRUE(h.byText(strangerHint(now - 86'400'000, now)).found());
  h.writePng(ZELKO_BINARY_DIR "/account_devices_strangers.png");
  h.tap(h.byKey("stranger-" + second));
  settle();
  EXPECT_TRUE(h.byText("Is this device yours?").found());
  h.tap(h.byText("It's mine"));
  settle();
  EXPECT_FALSE(h.byKey("stranger-" + second).found());
  EXPECT_TRUE(h.byKey("stranger-" + first).found());
  EXPECT_TRUE(read.warned().size() == 1u && read.all().size() == 2u);
}

TEST_F(DevicesScreenTest, ListingAgainShowsTheRefusalThenClosesOnSuccess) {
  account->failure = "Show your recovery words once (above, after your password), then try this again.";
  show(make<ListHereAgainScreen>(account));
  EXPECT_TRUE(h.byText("0x5290\u20269EE7").found());
  h.tap(h.byKey("list-again"));
  settle();
  EXPECT_TRUE(h.byText(*account->failure).found());
  h.writePng(ZELKO_BINARY_DIR "/account_list_again.png");
  account->failure.reset();
  h.tap(h.byKey("list-again"));
  settle();
  EXPECT_EQ(account->calls.size(), 2u);
  EXPECT_TRUE(h.byText("This device is listed under your account again").found());
  EXPECT_FALSE(h.byKey("list-again").found());
}

}  // namespace
}  // namespace settings
