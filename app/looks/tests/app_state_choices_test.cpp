#include "app/looks/app_state_choices.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/looks/accent_sheets.h"
#include "app/looks/custom_theme.h"
#include "app/looks/look.h"
#include "base/main_loop.h"

namespace looks {
namespace {

TEST(AppStateChoices, LooksWorkOnTheAppState) {
  core::Sms sms;
  auto calls = std::make_shared<core::MemoryCalls>();
  sms.install(calls);
  core::AppState state(sms);
  AppStateChoices choices(state);
  int told = 0;
  auto listening = state.listen([&told] { ++told; });
  EXPECT_FALSE(choices.stored("look"));
  state.set("bubble", "red");
  setLook(choices, Look::mist);
  EXPECT_EQ(state.choice("look", ""), "mist");
  EXPECT_EQ(state.bubble(), "theme");
  EXPECT_EQ(state.choice("bubble_before_look", ""), "red");
  CustomTheme::use(choices, CustomTheme::decode("QX1AP____Ly8hEREQCLimFiYw"));
  EXPECT_EQ(zelkoAttrs(choices, "desktop").at("theme-preset"), "custom");
  EXPECT_GT(told, 3);
  base::runUntilDone(state.written());
  EXPECT_EQ(calls->prefs().at("look"), "mist");
}

}  // namespace
}  // namespace looks
