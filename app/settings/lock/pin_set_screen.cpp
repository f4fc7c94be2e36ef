#include "app/settings/lock/pin_set_screen.h"

#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/lock/app_lock.h"
#include "app/settings/lock/pin_pad.h"
#include "app/settings/settings_screen.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/navigator.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr ui::Micros kTick = 1'000'000;
constexpr const char* kNotKept = "The PIN couldn't be kept on this device. Nothing changed.";

const char* titleOf(PinSetMode mode) {
  switch (mode) {
    case PinSetMode::set:
      return "Set a PIN";
    case PinSetMode::change:
      return "Change PIN";
    case PinSetMode::off:
      return "Turn off the lock";
  }
  return "";
}

class PinSetState : public ui::State<PinSetScreen> {
 public:
  void initState() override {
    known_ = component().mode == PinSetMode::set;
    if (!known_) watchWait();
  }
  void dispose() override { waitTimer_.cancel(); }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const auto& media = ui::MediaData::of(context);
    AppLock& lock = *component().lock;
    const auto wait = known_ ? std::chrono::milliseconds(0) : lock.wait();
    const bool waiting = wait.count() > 0;

    std::string line;
    if (waiting) {
      line = "Too many wrong tries. Try again in " + AppLock::waitWords(wait) + ".";
    } else if (busy_) {
      line = "One moment\u2026";
    } else if (problem_) {
      line = *problem_;
    } else if (known_ && !first_) {
      line = "Choose a PIN of 4 to 8 digits";
    } else if (known_) {
      line = "Type it again";
    } else {
      line = "Enter your PIN now";
    }
    PageTextOptions lineOptions;
    lineOptions.color = waiting || problem_ ? AppColors::danger(tokens) : tokens.color("app-ink");
    lineOptions.height = "vendrel-leading-md";
    auto lineText = make<ui::Text>(line, pageText(tokens, "md", lineOptions));
    lineText->options.align = ui::TextAlign::center;

    const bool confirming = known_ && first_.has_value();
    std::weak_ptr<int> life = this->life();
    auto pad = make<PinPad>(
        [this, life](std::string pin) {
          if (!life.expired()) typed(std::move(pin));
        },
        !busy_ && !waiting, confirming ? "Set this PIN" : "Next", confirming ? "lock" : "check");

    auto column = make<ui::Column>(ui::Children{ui::keyed("pin-set-line", lineText),
                                                make<ui::SizedBox>(std::nullopt, tokens.space(5)), pad});
    column->mainAxisSize = ui::MainAxisSize::min;
    auto body = make<ui::ScrollView>(
        make<ui::Padding>(ui::EdgeInsets{tokens.space(6), tokens.space(6), tokens.space(6),
                                         tokens.space(8) + media.padding.bottom},
                          make<ui::Center>(column)));
    return make<SettingsPageFrame>(titleOf(component().mode), body);
  }

 private:
  void typed(std::string pin) {
    if (busy_) return;
    setState([this] {
      busy_ = true;
      problem_.reset();
    });
    std::weak_ptr<int> life = this->life();
    base::Task<void> step = work(std::move(pin));
    step.whenDone([this, life, step] {
      bool failed = false;
      try {
        step.result();
      } catch (...) {
        failed = true;
      }
      if (life.expired() || !mounted()) return;
      setState([this, failed] {
        if (failed) {
          first_.reset();
          problem_ = kNotKept;
        }
        busy_ = false;
      });
    });
  }

  // Steps 2 to 5 of a typed PIN; a failure of the store reaches the caller.
  base::Task<void> work(std::string pin) {
    std::weak_ptr<int> life = this->life();
    auto lock = component().lock;
    const PinSetMode mode = component().mode;
    if (!known_) {
      const bool ok = co_await lock->check(pin);
      if (life.expired()) co_return;
      if (!ok) {
        problem_ = "Wrong PIN. Try again.";
        watchWait();
        co_return;
      }
      if (mode == PinSetMode::off) {
        co_await lock->remove();
        if (!life.expired() && mounted()) finish("The app is no longer locked");
        co_return;
      }
      known_ = true;
      co_return;
    }
    if (!first_) {
      first_ = pin;
      co_return;
    }
    if (pin != *first_) {
      first_.reset();
      problem_ = "Those two weren't the same. Start again.";
      co_return;
    }
    co_await lock->setPin(pin);
    if (!life.expired() && mounted()) {
      finish(mode == PinSetMode::change ? "Your PIN is changed" : "The app is locked with your PIN");
    }
  }

  void finish(const std::string& message) {
    try {
      vendrel::VendrelToast::of(context()).toast(make<ui::Text>(message));
    } catch (const std::logic_error&) {
      // No toast host above this page: the closing page says enough.
    }
    if (auto* navigator = ui::Navigator::maybeOf(context()); navigator && navigator->canPop())
      navigator->pop();
  }

  void watchWait() {
    if (component().lock->wait().count() <= 0 || waitTimer_.active()) return;
    tick();
  }

  void tick() {
    std::weak_ptr<int> life = this->life();
    waitTimer_.start(root().scheduler(), kTick, [this, life] {
      if (life.expired() || !mounted()) return;
      const bool over = component().lock->wait().count() <= 0;
      setState();
      if (!over) tick();
    });
  }

  bool known_ = false;
  std::optional<std::string> first_;
  std::optional<std::string> problem_;
  bool busy_ = false;
  ui::Timer waitTimer_;
};

}  // namespace

std::unique_ptr<ui::StateBase> PinSetScreen::createState() const {
  return std::make_unique<PinSetState>();
}

}  // namespace settings
