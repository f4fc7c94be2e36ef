#include "app/settings/lock/app_lock_gate.h"

#include <algorithm>
#include <limits>

#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/lock/app_lock.h"
#include "app/settings/lock/lock_button.h"
#include "app/settings/lock/pin_pad.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr ui::Micros kTick = 1'000'000;

ui::Child gap(double height) {
  return make<ui::SizedBox>(std::nullopt, height);
}

ui::TextStyle paragraph(const vendrel::Tokens& tokens, const std::string& size, vendrel::Color color,
                        const std::string& weight = "regular") {
  PageTextOptions options;
  options.color = color;
  options.weight = weight;
  return pageText(tokens, size, options);
}

std::shared_ptr<ui::Text> centredText(const std::string& text, ui::TextStyle style) {
  auto shown = make<ui::Text>(text, style);
  shown->options.align = ui::TextAlign::center;
  return shown;
}

// ---------------------------------------------------------------------------------------------------

class GateState : public ui::State<AppLockGate> {
 public:
  void initState() override {
    follow(AppLock::shared());
    lifecycleListener_ = root().addLifecycleListener([](ui::AppLifecycle state) {
      AppLock& lock = AppLock::instance();
      switch (state) {
        case ui::AppLifecycle::resumed:
          lock.back();
          break;
        case ui::AppLifecycle::hidden:
          lock.away();
          break;
        case ui::AppLifecycle::inactive:
          lock.away(true);
          break;
      }
    });
    shield_.canRequestFocus = false;
    shield_.skipTraversal = true;
  }

  void dispose() override {
    root().removeLifecycleListener(lifecycleListener_);
    listening_.cancel();
    if (heard_) heard_->stopTimer();
  }

  ui::Child build(ui::BuildContext&) override {
    // AppLock::start with a folder replaces the instance: the gate follows the new one.
    if (heard_ != AppLock::shared()) {
      listening_.cancel();
      heard_->stopTimer();
      follow(AppLock::shared());
    }
    const bool locked = heard_->locked();
    shield_.descendantsAreFocusable = !locked;
    ui::Children layers{make<ui::ExcludeSemantics>(
        make<ui::IgnorePointer>(locked, make<ui::Focus>(component().child, &shield_)), locked)};
    if (locked) {
      layers.push_back(
          ui::Positioned::fill(make<AppLockScreen>(heard_, component().desktop, component().services)));
    }
    auto stack = make<ui::Stack>(std::move(layers));
    stack->fit = ui::StackFit::passthrough;
    return stack;
  }

 private:
  void follow(std::shared_ptr<AppLock> lock) {
    heard_ = std::move(lock);
    wasLocked_ = heard_->locked();
    std::weak_ptr<int> life = this->life();
    listening_ = heard_->listen([this, life] {
      if (life.expired() || !mounted()) return;
      if (heard_->locked() && !wasLocked_) {
        // The lock has just engaged: nothing in the app keeps the keyboard.
        if (ui::FocusNode* focused = root().focus().primaryFocus()) focused->unfocus();
      }
      wasLocked_ = heard_->locked();
      setState();
    });
  }

  std::shared_ptr<AppLock> heard_;
  bool wasLocked_ = false;
  core::Notifier::Listening listening_;
  int lifecycleListener_ = 0;
  ui::FocusNode shield_{"app below the lock"};
};

// ---------------------------------------------------------------------------------------------------

class CallStrip : public ui::StatefulComponent {
 public:
  CallStrip(std::shared_ptr<LockCalls> calls, double top) : calls(std::move(calls)), top(top) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  std::shared_ptr<LockCalls> calls;
  double top;
};

class CallStripState : public ui::State<CallStrip> {
 public:
  void initState() override {
    std::weak_ptr<int> life = this->life();
    listening_ = component().calls->listen([this, life] {
      if (!life.expired() && mounted()) setState();
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    LockCalls& calls = *component().calls;
    const auto ring = calls.friendRing();
    if (!ring && !calls.inCall()) return make<ui::SizedBox>(0.0, 0.0);

    const vendrel::Color paper = tokens.color("app-paper");
    auto title = make<ui::Text>(ring ? ring->caller + " is calling" : "On a call",
                                paragraph(tokens, "md", paper, "bold"));
    title->options.maxLines = 1;
    title->options.ellipsis = true;
    ui::Children row{settingsIcon(ring && ring->video ? "video" : "phone-call", 22, paper),
                     make<ui::SizedBox>(tokens.space(3), std::nullopt), make<ui::Expanded>(title)};
    std::shared_ptr<LockCalls> held = component().calls;
    if (ring) {
      row.push_back(pill(tokens, "lock-call-decline", "Decline", AppColors::danger(tokens),
                         [held] { held->decline(); }));
      row.push_back(make<ui::SizedBox>(tokens.space(2), std::nullopt));
      row.push_back(
          pill(tokens, "lock-call-answer", "Answer", AppColors::online(tokens), [held] { held->answer(); }));
    } else {
      row.push_back(
          pill(tokens, "lock-call-leave", "Hang up", AppColors::danger(tokens), [held] { held->leave(); }));
    }
    ui::BoxDecoration ground;
    ground.fill = ui::Brush{uiColor(tokens, "app-ink")};
    ground.radius = ui::Radius::all(tokens.radius("xl"));
    auto strip = make<ui::ConstrainedBox>(
        ui::Constraints{0, tokens.lenOf("30rem"), 0, ui::kInfinity},
        make<ui::DecoratedBox>(ground,
                               make<ui::Padding>(ui::EdgeInsets::all(tokens.space(3)), make<ui::Row>(row))));
    return make<ui::Align>(
        ui::Alignment{0, -1},
        make<ui::Padding>(
            ui::EdgeInsets{tokens.space(3), component().top + tokens.space(2), tokens.space(3), 0}, strip));
  }

 private:
  static ui::Child pill(const vendrel::Tokens& tokens, const std::string& key, const std::string& caption,
                        vendrel::Color colour, std::function<void()> action) {
    const ui::TextStyle style = paragraph(tokens, "sm", vendrel::Color{1, 1, 1, 1}, "bold");
    const double radius = tokens.radius("full");
    const ui::EdgeInsets padding = ui::EdgeInsets::symmetric(tokens.space(4), tokens.space(2));
    auto pressable =
        make<vendrel::VendrelPressable>([=](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
          ui::BoxDecoration look;
          look.fill = ui::Brush{vendrel::toUi(colour)};
          look.radius = ui::Radius::all(radius);
          return make<ui::DecoratedBox>(look, make<ui::Padding>(padding, make<ui::Text>(caption, style)));
        });
    pressable->onTap = std::move(action);
    pressable->semanticLabel = caption;
    return ui::keyed(key, pressable);
  }

  core::Notifier::Listening listening_;
};

std::unique_ptr<ui::StateBase> CallStrip::createState() const {
  return std::make_unique<CallStripState>();
}

// ---------------------------------------------------------------------------------------------------

class LockScreenState : public ui::State<AppLockScreen> {
 public:
  void initState() override {
    watchWait();
    AppLock& lock = *component().lock;
    const ui::AppLifecycle now = root().lifecycle();
    if (lock.record() && lock.record()->bio && lock.biometricReady() && now == ui::AppLifecycle::resumed) {
      std::weak_ptr<int> life = this->life();
      root().addPostFrameCallback([this, life] {
        if (!life.expired() && mounted()) biometric();
      });
    }
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const auto& media = ui::MediaData::of(context);
    const double pad = tokens.space(6);
    const double least =
        std::max(0.0, media.size.height - media.padding.top - media.padding.bottom - 2 * pad);
    auto content = make<ui::ConstrainedBox>(ui::Constraints{0, tokens.lenOf("24rem"), least, ui::kInfinity},
                                            make<ui::Center>(forgot_ ? forgotPage(tokens) : padPage(tokens)));
    auto page = make<ui::ScrollView>(
        make<ui::Padding>(ui::EdgeInsets{pad, pad + media.padding.top, pad, pad + media.padding.bottom},
                          make<ui::Center>(content)));

    ui::Children layers{ui::Positioned::fill(page)};
    // The desktop's window-drag strip belongs to the shell's drag area; it joins when the shell does.
    if (component().services.calls) {
      layers.push_back(ui::Positioned::fill(make<CallStrip>(component().services.calls, media.padding.top)));
    }
    auto stack = make<ui::Stack>(std::move(layers));
    stack->fit = ui::StackFit::expand;
    ui::SemanticsProperties whole;
    whole.label = "Corvel is locked";
    whole.container = true;
    return make<ui::Semantics>(whole, make<ui::ColoredBox>(uiColor(tokens, "vendrel-bg"), stack));
  }

  void dispose() override { waitTimer_.cancel(); }

 private:
  ui::Child padPage(const vendrel::Tokens& tokens) {
    AppLock& lock = *component().lock;
    const auto wait = lock.wait();
    const bool waiting = wait.count() > 0;
    std::string line = "Enter your PIN";
    if (waiting) {
      line = "Too many wrong tries. Try again in " + AppLock::waitWords(wait) + ".";
    } else if (checking_) {
      line = "Checking\u2026";
    } else if (wrong_) {
      line = "Wrong PIN. Try again.";
    }
    const vendrel::Color lineInk = waiting || wrong_ ? AppColors::danger(tokens) : tokens.color("app-ink-2");
    PageTextOptions lineOptions;
    lineOptions.color = lineInk;
    lineOptions.height = "vendrel-leading-sm";
    ui::Child extra;
    if (lock.record() && lock.record()->bio && lock.biometricReady()) extra = biometricKey(tokens);
    std::weak_ptr<int> life = this->life();
    auto pad = make<PinPad>(
        [this, life](std::string pin) {
          if (!life.expired()) tryPin(std::move(pin));
        },
        !checking_ && !waiting, "Unlock", "lock", extra);

    auto forgotLink =
        make<vendrel::VendrelPressable>([&tokens](ui::BuildContext&, const vendrel::PressState&) {
          PageTextOptions options;
          options.color = tokens.color("app-ink-2");
          auto style = pageText(tokens, "sm", options);
          style.underline = true;
          return make<ui::Padding>(ui::EdgeInsets::all(tokens.space(2)),
                                   make<ui::Text>("Forgot your PIN?", style));
        });
    forgotLink->onTap = [this] { setState([this] { forgot_ = true; }); };
    forgotLink->semanticLabel = "Forgot your PIN?";

    auto column = make<ui::Column>(ui::Children{
        settingsIcon("lock", 28, tokens.color("app-ink")), gap(tokens.space(3)),
        centredText("Corvel is locked", paragraph(tokens, "lg", tokens.color("app-ink"), "bold")),
        gap(tokens.space(2)), ui::keyed("lock-line", centredText(line, pageText(tokens, "sm", lineOptions))),
        gap(tokens.space(5)), pad, gap(tokens.space(4)), ui::keyed("lock-forgot", forgotLink)});
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

  ui::Child biometricKey(const vendrel::Tokens& tokens) {
    const double size = tokens.lenOf("4rem");
    const vendrel::Color ink = tokens.color("app-ink-2");
    auto key = make<vendrel::VendrelPressable>([size, ink](ui::BuildContext&, const vendrel::PressState&) {
      return make<ui::SizedBox>(size, size, make<ui::Center>(settingsIcon("shield-check", 24, ink)));
    });
    key->onTap = [this] { biometric(); };
    key->semanticLabel = "Unlock with fingerprint or face";
    return ui::keyed("lock-biometric", key);
  }

  ui::Child forgotPage(const vendrel::Tokens& tokens) {
    const vendrel::Color ink2 = tokens.color("app-ink-2");
    PageTextOptions body;
    body.color = ink2;
    body.height = "vendrel-leading-sm";
    const ui::TextStyle bodyStyle = pageText(tokens, "sm", body);
    ui::Children items{
        make<ui::Text>("Forgot your PIN?", paragraph(tokens, "lg", tokens.color("app-ink"), "bold")),
        gap(tokens.space(3))};
    auto para = [&](const std::string& text) {
      items.push_back(make<ui::Text>(text, bodyStyle));
      items.push_back(gap(tokens.space(3)));
    };
    para(
        "The app keeps only a scrambled check of your PIN, so nobody can read it back or reset it, not even "
        "Corvel.");
    const LockScreenServices& services = component().services;
    if (services.standalone && services.signOutWiping) {
      para(
          "The way back in is to sign out and delete everything on this device: your conversations here, "
          "your "
          "spaces and your choices, your sign-ins to other networks here (Telegram, Signal and the rest) and "
          "its "
          "call recordings. Your friends and circles stay with your account, and come back when you sign in "
          "again.");
      if (problem_) para(*problem_);
      if (sure_) {
        para("Delete everything on this device now? This can't be undone.");
        auto button = make<LockButton>(deleting_ ? "Deleting\u2026" : "Yes, delete everything here", "trash");
        if (!deleting_) button->onTap = [this] { deleteAll(); };
        items.push_back(ui::keyed("lock-forgot-sure", button));
      } else {
        auto button = make<LockButton>("Sign out and delete everything here", "trash");
        button->onTap = [this] { setState([this] { sure_ = true; }); };
        items.push_back(ui::keyed("lock-forgot-delete", button));
      }
    } else {
      std::string text = "The way back in is to close Corvel and delete its folder on this computer";
      if (auto folder = component().lock->store().folder()) text += " (" + folder->string() + ")";
      text +=
          ", then open it and pair it with your phone again. That deletes everything the app keeps here. "
          "Your "
          "phone keeps everything of its own.";
      para(text);
    }
    items.push_back(gap(tokens.space(2)));
    auto back = make<LockButton>("Back", "arrow-left", false);
    if (!deleting_) {
      back->onTap = [this] {
        setState([this] {
          forgot_ = false;
          sure_ = false;
          problem_.reset();
        });
      };
    }
    items.push_back(ui::keyed("lock-forgot-back", back));
    auto column = make<ui::Column>(std::move(items));
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return ui::keyed("lock-forgot-page", column);
  }

  void tryPin(std::string pin) {
    if (checking_) return;
    setState([this] {
      checking_ = true;
      wrong_ = false;
    });
    std::weak_ptr<int> life = this->life();
    auto lock = component().lock;
    base::Task<bool> unlocking = lock->unlockWith(std::move(pin));
    unlocking.whenDone([this, life, unlocking] {
      bool ok = false;
      try {
        ok = unlocking.result();
      } catch (...) {
        ok = false;
      }
      if (life.expired() || !mounted()) return;
      setState([this, ok] {
        checking_ = false;
        wrong_ = !ok;
      });
      watchWait();
    });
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

  void biometric() {
    if (!mounted() || checking_) return;
    component().lock->unlockWithBiometric();
  }

  void deleteAll() {
    if (deleting_) return;
    setState([this] {
      deleting_ = true;
      problem_.reset();
    });
    std::weak_ptr<int> life = this->life();
    auto lock = component().lock;
    auto signOut = component().services.signOutWiping;
    base::Task<void> work = [](std::function<base::Task<bool>()> signOut,
                               std::shared_ptr<AppLock> lock) -> base::Task<void> {
      const bool restarts = co_await signOut();
      if (!restarts) co_await lock->remove();
    }(signOut, lock);
    work.whenDone([this, life, work] {
      if (!work.hasError()) return;
      try {
        work.result();
      } catch (...) {
      }
      if (life.expired() || !mounted()) return;
      setState([this] {
        deleting_ = false;
        problem_ = "That didn't work. Try again.";
      });
    });
  }

  bool checking_ = false;
  bool wrong_ = false;
  bool forgot_ = false;
  bool sure_ = false;
  bool deleting_ = false;
  std::optional<std::string> problem_;
  ui::Timer waitTimer_;
};

}  // namespace

std::unique_ptr<ui::StateBase> AppLockGate::createState() const {
  return std::make_unique<GateState>();
}

std::unique_ptr<ui::StateBase> AppLockScreen::createState() const {
  return std::make_unique<LockScreenState>();
}

}  // namespace settings
