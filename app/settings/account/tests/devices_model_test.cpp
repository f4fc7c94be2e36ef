#include "app/settings/account/devices_model.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

// 2025-02-05 00:30 UTC.
constexpr std::int64_t kNow = 1738715400000;

TEST(DayOf, DaysAgainstTodayInUtc) {
  struct Case {
    std::string text, words;
  } cases[] = {
      {"not a date", "not a date"},
      {"2025-02-30", "2025-02-30"},
      {"2025-02-05", "today"},
      {"2025-03-01", "today"},
      {"2025-02-04T23:59:59", "yesterday"},
      {"2025-02-03", "3 Feb 2025"},
      {"2024-12-25T10:00:00.123Z", "25 Dec 2024"},
      // Local today, written with its zone, is already yesterday in UTC.
      {"2025-02-05T01:00:00+02:00", "yesterday"},
      {"2025-02-04T20:00:00-05:00", "today"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dayOf(c.text, kNow), c.words) << c.text;
}

TEST(DeviceHint, ThisDeviceBrowsersAndAnEmptyLastSeen) {
  net::AccountDevice device;
  device.isThis = true;
  EXPECT_EQ(deviceHint(device, kNow), "This device");
  device.isThis = false;
  EXPECT_EQ(deviceHint(device, kNow), "Last seen ");
  device.platform = "web";
  device.seenAt = "2025-02-05";
  EXPECT_EQ(deviceHint(device, kNow), "Last seen today");
  device.addedAt = "2025-02-01T09:00:00Z";
  EXPECT_EQ(deviceHint(device, kNow), "A browser. Last seen today, signed in 1 Feb 2025");
  EXPECT_EQ(strangerHint(kNow - 86'400'000, kNow), "Heard from since yesterday");
}

TEST(DeviceList, ThisDeviceFirstAndIcons) {
  std::vector<net::AccountDevice> devices(3);
  devices[0].id = "a";
  devices[1].id = "b";
  devices[2].id = "c";
  devices[2].isThis = true;
  const auto sorted = thisDeviceFirst(devices);
  EXPECT_EQ(sorted[0].id, "c");
  EXPECT_EQ(sorted[1].id, "a");
  EXPECT_EQ(deviceIcon("ios"), "smartphone");
  EXPECT_EQ(deviceIcon("web"), "globe");
  EXPECT_EQ(deviceIcon("linux"), "laptop");
}

}  // namespace
}  // namespace settings
