#include "app/doviridaz/friends/friend_devices.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

const std::string kAnn(32, 'a');

std::string device(int n) {
  std::string id(32, '0');
  const std::string tail = std::to_string(n);
  id.replace(32 - tail.size(), tail.size(), tail);
  return id;
}

class FriendDevicesTest : public ::testing::Test {
 protected:
  void hours(int h) { clock.advance(std::chrono::hours(h)); }
  base::FakeClock clock;
  net::MemoryMeStore store;
  FriendDevices devices{store, clock};
};

TEST_F(FriendDevicesTest, ANewFriendsDevicesAreNotNewsButLaterOnesGatherInDailyNotes) {
  EXPECT_FALSE(devices.heard(kAnn, device(1), std::nullopt, false));
  hours(23);
  EXPECT_FALSE(devices.heard(kAnn, device(2), std::nullopt, false));
  hours(2);
  const std::int64_t third = clock.epochMs();
  EXPECT_EQ(devices.heard(kAnn, device(3), std::nullopt, false), (NewDeviceNote{third, 1}));
  hours(2);
  EXPECT_EQ(devices.heard(kAnn, device(4), std::nullopt, false), (NewDeviceNote{third, 2}));
  EXPECT_FALSE(devices.heard(kAnn, device(4), std::nullopt, false));  // known
  hours(30);
  EXPECT_EQ(devices.heard(kAnn, device(5), std::nullopt, false), (NewDeviceNote{clock.epochMs(), 1}));
  EXPECT_EQ(devices.notesFor(kAnn).size(), 2u);
  EXPECT_TRUE(devices.notesFor(std::string(32, 'b')).empty());

  // Read back from the setting, the same notes.
  FriendDevices again(store, clock);
  EXPECT_EQ(again.notesFor(kAnn), devices.notesFor(kAnn));
}

TEST_F(FriendDevicesTest, AReplacingDeviceWaitsForTheOldOneAndIsForgottenAfterAWeek) {
  devices.heard(kAnn, device(1), std::nullopt, false);
  hours(48);
  const std::int64_t newAt = clock.epochMs();
  EXPECT_FALSE(devices.heard(kAnn, device(2), device(1), false));
  hours(5);
  // The replaced device is still in use: the new one was a device of its own.
  EXPECT_EQ(devices.heard(kAnn, device(1), std::nullopt, false), (NewDeviceNote{newAt, 1}));

  EXPECT_FALSE(devices.heard(kAnn, device(3), device(1), false));
  hours(24 * 7);
  EXPECT_FALSE(devices.heard(kAnn, device(1), std::nullopt, false));
  EXPECT_EQ(devices.notesFor(kAnn).size(), 1u);

  // A device that came while the account wrote without naming its device waits for the next such message.
  EXPECT_FALSE(devices.heard(kAnn, device(4), std::nullopt, true));
  EXPECT_EQ(devices.sawUnnamedOld(kAnn)->count, 1);
}

TEST_F(FriendDevicesTest, CapsAndStoredEntriesOfTheWrongShape) {
  devices.heard(kAnn, device(0), std::nullopt, false);
  for (int i = 1; i <= 11; ++i) {
    hours(48);
    devices.heard(kAnn, device(i), std::nullopt, false);
  }
  EXPECT_EQ(devices.notesFor(kAnn).size(), FriendDevices::maxNotes);
  for (int i = 12; i <= 30; ++i)
    devices.heard(kAnn, device(i), std::nullopt, false);
  const auto stored = base::parseJson(store.choice("friend_devices"));
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)[kAnn]["d"].size(), FriendDevices::maxDevices);
  EXPECT_FALSE((*stored)[kAnn]["d"].contains(device(0)));

  store.set("friend_devices", R"({")" + kAnn + R"(":{"f":1,"d":{")" + std::string(32, 'A') + R"(":1,")" +
                                  device(7) + R"(":2},"n":[[1,1],[2],"x"]},"bad":{"f":"1","d":{}}})");
  FriendDevices read(store, clock);
  EXPECT_EQ(read.notesFor(kAnn), (std::vector<NewDeviceNote>{{1, 1}}));
  EXPECT_TRUE(read.notesFor("bad").empty());
}

}  // namespace
}  // namespace doviridaz
