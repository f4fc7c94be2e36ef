#include "app/core/shell/settings_model.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "base/main_loop.h"

namespace core {
namespace {

class SettingsModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = std::make_shared<MemoryCalls>();
    Sms::instance().install(calls);
  }
  std::shared_ptr<MemoryCalls> calls;
  Sms sms;
  AppState state{sms};
};

TEST_F(SettingsModelTest, SharedPerSettingsStoreUntilTheLastHolderGivesItBack) {
  SettingsModel& first = SettingsModel::take(state);
  SettingsModel& second = SettingsModel::take(state);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.holders(), 2);
  AppState other{sms};
  SettingsModel& third = SettingsModel::take(other);
  EXPECT_NE(&third, &first);
  first.give();
  EXPECT_EQ(second.holders(), 1);
  second.give();
  third.give();
}

TEST_F(SettingsModelTest, AFailingReadKeepsItsFactAndTheOthersStillTell) {
  calls->answer("ownNumber", "+15550001111");
  calls->answer("archivedCount", 4);
  SettingsModel model(state);
  int told = 0;
  auto listening = model.listen([&] { ++told; });
  auto first = model.refresh();
  base::runUntil([&] { return told == 1; });
  EXPECT_EQ(model.ownNumber, "+15550001111");
  EXPECT_EQ(model.archivedCount, 4);
  calls->fail("ownNumber", "no phone");
  calls->answer("archivedCount", 6);
  auto second = model.refresh();
  base::runUntil([&] { return told == 2; });
  EXPECT_EQ(told, 2);
  EXPECT_EQ(model.ownNumber, "+15550001111");
  EXPECT_EQ(model.archivedCount, 6);
  model.dispose();
  auto third = model.refresh();
  base::drain();
  EXPECT_EQ(told, 2);  // nothing after disposal
}

}  // namespace
}  // namespace core
