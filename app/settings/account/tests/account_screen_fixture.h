#pragma once

// How the account screens' tests open a screen: on a harness, in the app's scope with toasts and a
// navigator, with the fake account, and how they let work come back and type into fields.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_scope.h"
#include "app/core/state/app_state.h"
#include "app/settings/account/tests/account_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/navigator.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_input.h"

namespace settings::testing {

class AccountScreenFixture : public ::testing::Test {
 protected:
  explicit AccountScreenFixture(engine::ui::Size size) : h(size) {
    sms.install(std::make_shared<core::MemoryCalls>());
  }

  // The app with `home` as its first page (an empty page when none), in light or dark.
  void openHome(std::shared_ptr<engine::ui::PageRoute> home = nullptr, bool dark = false) {
    namespace ui = engine::ui;
    if (!home)
      home = std::make_shared<ui::PageRoute>([](ui::BuildContext&) -> ui::Child {
        return vendrel::make<ui::SizedBox>(std::nullopt, std::nullopt);
      });
    h.pump(themed(vendrel::make<core::AppScope>(state, vendrel::make<vendrel::VendrelToastProvider>(ui::keyed(
                                                           "nav", vendrel::make<ui::Navigator>(home)))),
                  dark));
  }
  // `screen` pushed over an empty first page; the caller settles.
  void open(engine::ui::Child screen) {
    namespace ui = engine::ui;
    openHome();
    h.byKey("nav").state<ui::NavigatorState>().push(
        std::make_shared<ui::PageRoute>([screen](ui::BuildContext&) -> ui::Child { return screen; }));
  }
  // Lets answers of the fake account come back and the frames after them run.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      base::drain();
      h.settle();
    }
  }
  // Taps the `field`th input and types `text` (after what it holds when `fromEnd`).
  void typeInto(std::size_t field, const std::string& text) { enter(field, text, fromEnd, 0); }
  // Taps the `field`th input, clears it and types `text`.
  void replaceIn(std::size_t field, const std::string& text) { enter(field, text, true, 120); }

  engine::ui::Harness h;
  core::Sms sms;
  core::AppState state{sms};
  std::shared_ptr<FakeAccount> account = std::make_shared<FakeAccount>();
  bool fromEnd = false;

 private:
  void enter(std::size_t field, const std::string& text, bool atEnd, int erase) {
    auto inputs = h.byType<vendrel::VendrelInput>();
    ASSERT_GT(inputs.size(), field);
    inputs.elements = {inputs.elements[field]};
    h.tap(inputs);
    if (atEnd) h.key(engine::ui::keys::end);
    for (int i = 0; i < erase; ++i)
      h.key(engine::ui::keys::backspace);
    h.typeText(text);
    h.settle();
  }
};

}  // namespace settings::testing
