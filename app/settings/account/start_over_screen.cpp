#include "app/settings/account/start_over_screen.h"

#include <random>

#include "app/core/shell/page_push.h"
#include "app/core/words/translated.h"
#include "app/net/account/account_error.h"
#include "app/settings/account/account_views.h"
#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/kit_extras.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "app/settings/lock/app_lock.h"
#include "app/settings/lock/pin_pad.h"
#include "app/settings/services/usage_views.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr const char* kTitle = "Start over with new keys";

ui::Child withHeader(ui::Child header, ui::Child section) {
  auto column = make<ui::Column>(ui::Children{std::move(header), std::move(section)});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  return column;
}

ui::Child plainHeader(ui::BuildContext& context, const std::string& text) {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  PageTextOptions options;
  options.color = tokens.color("app-ink-3");
  return make<ui::Padding>(ui::EdgeInsets{tokens.space(2), 0, tokens.space(2), tokens.space(2)},
                           make<ui::Text>(text, pageText(tokens, "sm", options)));
}

ui::Child opening(ui::BuildContext& context, ui::Child screen) {
  core::push(context, [screen](ui::BuildContext&) { return screen; });
  return nullptr;
}

void close(ui::BuildContext& context) {
  if (auto* navigator = ui::Navigator::maybeOf(context); navigator && navigator->canPop()) navigator->pop();
}

// An 18-point line icon, in `colour` when given; kept in that colour inside a row's tile.
ui::Child lineIcon(const std::string& name, std::optional<vendrel::Color> colour = std::nullopt) {
  if (!colour) return settingsIcon(name, 18);
  return make<ui::SizedBox>(18.0, 18.0, settingsIcon(name, 18, colour));
}

// Keeps a task running to its end after the view that started it has gone.
void runDetached(base::Task<void> task) {
  task.whenDone([task] {});
}

class StartOverSectionState : public ui::State<StartOverSection> {
 public:
  void initState() override {
    changes_ = component().account->watch([this] {
      if (mounted()) setState([] {});
    });
  }

  ui::Child build(ui::BuildContext&) override {
    auto account = component().account;
    if (!account->startOverReady()) return make<ui::SizedBox>(0.0, 0.0);
    const auto progress = account->startOverProgress();
    std::shared_ptr<SettingRow> row;
    if (!progress) {
      row = make<SettingRow>("I think a device of mine was copied");
      row->icon = lineIcon("key-round");
      row->detail = "Start over with new keys";
      row->onPress = [this, account] { opening(context(), make<StartOverScreen>(account)); };
    } else {
      row = make<SettingRow>(progress->done ? "You've started over" : "Starting over with new keys");
      row->icon = lineIcon(progress->done ? "shield-check" : "refresh-cw");
      row->detail = startOverLine(*progress);
      row->onPress = [this, account] { opening(context(), make<StartOverProgressScreen>(account)); };
    }
    return make<PaneSection>("",
                             ui::Children{ui::keyed(progress ? "start-over-progress" : "start-over", row)});
  }

 private:
  base::Subscription changes_;
};

class StartOverState : public ui::State<StartOverScreen> {
 public:
  void initState() override { step_ = component().step; }

  void dispose() override {
    // The new words, typed or shown, leave memory with the screen.
    if (draft_)
      for (auto& word : draft_->words)
        std::fill(word.begin(), word.end(), '\0');
    for (auto& typed : three_)
      typed.setText({});
  }

  ui::Child build(ui::BuildContext& context) override {
    ui::Children children;
    std::string title = kTitle;
    switch (step_) {
      case StartOverStep::what:
        what(context, children);
        break;
      case StartOverStep::lock:
        lock(context, children);
        break;
      case StartOverStep::words:
        title = "Your new recovery words";
        words(context, children);
        break;
      case StartOverStep::check:
        title = "Check your words";
        check(context, children);
        break;
      case StartOverStep::password:
        title = "Choose a new password";
        password(context, children);
        break;
      case StartOverStep::working:
        working(context, children);
        break;
    }
    return make<services::UsageScreen>("settings/start-over/" + startOverStepName(step_),
                                       make<AccountPage>(title, std::move(children)));
  }

 private:
  void what(ui::BuildContext& context, ui::Children& children) {
    ui::Children rows;
    for (const char* line :
         {"You'll get new recovery words and choose a new password.",
          "Your friends and circles move to your new keys. They'll see that you started over, and should "
          "compare a safety number with you.",
          "Your other devices are signed out. Sign in on them again with your new words.",
          "Your computer will need to be paired again.",
          "Your files in My files are copied to the new keys."}) {
      auto row = make<SettingRow>(line);
      row->icon = lineIcon("check");
      rows.push_back(row);
    }
    auto section = make<PaneSection>(kTitle, std::move(rows));
    section->note =
        "If someone may have copied this phone or another device of yours, new keys shut them out of your "
        "account from now on. They can still read what they already copied.";
    children.push_back(withHeader(accountProblem(context, problem_), section));
    children.push_back(accountGap(context, 6));
    children.push_back(make<SettingsCallout>(
        "triangle-alert",
        "Do this on a device you trust. If this device may be the one that was copied, reset it first."));
    children.push_back(accountGap(context, 8));
    children.push_back(ui::keyed(
        "start-over-go", accountButton("Start over", "arrow-right", [this] { runDetached(start(life())); })));
    children.push_back(accountGap(context, 2));
    children.push_back(accountButton(
        "Not now", "x", [this] { close(this->context()); }, false));
  }

  void lock(ui::BuildContext& context, ui::Children& children) {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    if (usePin_) {
      auto pad = make<PinPad>([this](std::string pin) { runDetached(checkPin(std::move(pin), life())); },
                              true, "Next", "arrow-right");
      auto section = make<PaneSection>(
          "Your app's PIN", ui::Children{make<ui::Padding>(ui::EdgeInsets::all(tokens.space(3)), pad)});
      children.push_back(withHeader(accountProblem(context, problem_), section));
      return;
    }
    auto section = make<PaneSection>(
        "Your password now",
        ui::Children{accountField(password_, "Password", "Password",
                                  {true, "current-password", {}, [this](const std::string&) {
                                     runDetached(checkPassword(life()));
                                   }})});
    section->note = "So nobody holding this device unlocked for a moment can start over for you.";
    children.push_back(withHeader(accountProblem(context, problem_), section));
    children.push_back(accountGap(context, 8));
    children.push_back(
        ui::keyed("start-over-password", accountButton(
                                             "Next", "arrow-right", busy_ ? std::function<void()>() : [this] {
                                               runDetached(checkPassword(life()));
                                             })));
  }

  void words(ui::BuildContext& context, ui::Children& children) {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    auto section = make<PaneSection>("Write these down",
                                     ui::Children{make<ui::Padding>(ui::EdgeInsets::all(tokens.space(3)),
                                                                    make<RecoveryWordsGrid>(draft().words))});
    section->note =
        "Your old words stop working once you've started over. These 12 are your account from now on: with "
        "them you can sign in without your password.";
    children.push_back(section);
    children.push_back(accountGap(context, 8));
    children.push_back(ui::keyed("start-over-written", accountButton("I've written them down", "arrow-right",
                                                                     [this] { go(StartOverStep::check); })));
  }

  void check(ui::BuildContext& context, ui::Children& children) {
    ui::Children rows;
    const auto& places = asked();
    for (std::size_t i = 0; i < places.size(); ++i) {
      const std::string filled = core::tf("Word {n}", {{"n", places[i] + 1}});
      rows.push_back(accountField(three_[i], filled, filled));
    }
    children.push_back(withHeader(accountProblem(context, problem_),
                                  make<PaneSection>("Type three of them", std::move(rows))));
    children.push_back(accountGap(context, 3));
    auto again = make<SettingRow>("See the words again");
    again->icon = lineIcon("rotate-ccw");
    again->onPress = [this] { go(StartOverStep::words); };
    children.push_back(make<PaneSection>("", ui::Children{ui::keyed("start-over-again", again)}));
    children.push_back(accountGap(context, 8));
    children.push_back(ui::keyed(
        "start-over-check", accountButton("Next", "arrow-right", [this] {
          const std::array<std::string, 3> typed{three_[0].text(), three_[1].text(), three_[2].text()};
          if (wordsChecked(asked(), typed, draft().words)) {
            go(StartOverStep::password);
          } else {
            setState([this] {
              problem_ =
                  tr("Those aren't the words in those places. Look at what you "
                     "wrote down.");
            });
          }
        })));
  }

  void password(ui::BuildContext& context, ui::Children& children) {
    const std::string rule = core::tf("At least {n} characters.", {{"n", kStartOverPasswordLength}});
    auto section = make<PaneSection>(
        "Choose a new password",
        ui::Children{
            accountField(newPassword_, "New password", "New password", {true, "new-password", {}, {}}),
            accountField(again_, "The same again", "The same again",
                         {true, "new-password", {}, [this](const std::string&) { makeKeys(); }})});
    section->note =
        "Your old password may have been read on the copied device, so a new one is needed. It seals your "
        "new "
        "backup.";
    children.push_back(
        withHeader(problem_ ? accountProblem(context, problem_) : plainHeader(context, rule), section));
    children.push_back(accountGap(context, 8));
    children.push_back(
        ui::keyed("start-over-make", accountButton("Make my new keys", "key-round", [this] { makeKeys(); })));
  }

  void working(ui::BuildContext& context, ui::Children& children) {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    PageTextOptions main;
    main.weight = "medium";
    main.color = tokens.color("app-ink");
    auto making = make<ui::Text>(tr("Making your new keys\u2026"), pageText(tokens, "lg", main));
    making->options.align = ui::TextAlign::center;
    PageTextOptions small;
    small.color = tokens.color("app-ink-3");
    auto then =
        make<ui::Text>(tr("Corvel starts again as your new keys, then tells your friends and circles."),
                       pageText(tokens, "sm", small));
    then->options.align = ui::TextAlign::center;
    children.push_back(accountGap(context, 10));
    children.push_back(making);
    children.push_back(accountGap(context, 2));
    children.push_back(then);
  }

  void go(StartOverStep step) {
    setState([this, step] {
      problem_.reset();
      step_ = step;
    });
  }

  // Made when first used: the words are drawn only when the words step first shows.
  const net::AccountDraft& draft() {
    if (!draft_) draft_ = component().account->draft();
    return *draft_;
  }
  const std::array<int, 3>& asked() {
    if (!asked_) {
      std::minstd_rand random(std::random_device{}());
      asked_ = askedPlaces(random);
    }
    return *asked_;
  }

  base::Task<void> start(std::weak_ptr<int> shown) {
    auto account = component().account;
    if (const auto why = account->whyNotStartOver()) {
      const std::string problem = tr(*why);
      setState([this, problem] { problem_ = problem; });
      co_return;
    }
    AppLock& appLock = AppLock::instance();
    const bool pinSet = appLock.record().has_value();
    const bool bioAllowed = !pinSet || appLock.record()->bio;
    bool askedBio = false;
    if (bioAllowed) {
      askedBio = co_await appLock.askCanBiometric();
      if (shown.expired()) co_return;
    }
    if (askedBio) {
      const bool passed = co_await appLock.askBiometric();
      if (!passed || shown.expired()) co_return;
    } else if (pinSet) {
      setState([this] { usePin_ = true; });
    }
    go(!account->noPasswordYet() || usePin_ ? StartOverStep::lock : StartOverStep::words);
  }

  base::Task<void> checkPin(std::string pin, std::weak_ptr<int> shown) {
    base::Task<bool> checking = AppLock::instance().check(std::move(pin));
    const bool right = co_await checking;
    if (shown.expired() || !mounted()) co_return;
    if (!right) {
      setState([this] { problem_ = tr("That PIN isn't right."); });
      co_return;
    }
    setState([this] {
      usePin_ = false;
      problem_.reset();
    });
    if (component().account->noPasswordYet()) go(StartOverStep::words);
  }

  base::Task<void> checkPassword(std::weak_ptr<int> shown) {
    if (busy_) co_return;
    setState([this] { busy_ = true; });
    std::optional<std::string> problem;
    bool opened = false;
    std::string typed = password_.text();
    base::Task<net::AccountKeys> keys = component().account->keysWith(std::move(typed));
    try {
      co_await keys;
      opened = true;
    } catch (const net::AccountError& error) {
      problem = tr(error.what());
    } catch (...) {
      // Other failures of the check are not shown here; the button is enabled again.
    }
    if (shown.expired() || !mounted()) co_return;
    setState([this, problem] {
      busy_ = false;
      problem_ = problem;
    });
    if (opened) go(StartOverStep::words);
  }

  void makeKeys() {
    if (const auto problem = startOverPasswordProblem(newPassword_.text(), again_.text())) {
      const std::string shown = core::tf(*problem, {{"n", kStartOverPasswordLength}});
      setState([this, shown] { problem_ = shown; });
      return;
    }
    go(StartOverStep::working);
    runDetached(begin(newPassword_.text(), life()));
  }

  base::Task<void> begin(std::string password, std::weak_ptr<int> shown) {
    auto account = component().account;
    net::AccountDraft draft = this->draft();
    std::optional<std::string> problem;
    bool restarted = false;
    base::Task<bool> beginning = account->startOver(std::move(draft), std::move(password));
    try {
      restarted = co_await beginning;
    } catch (const net::AccountError& error) {
      problem = tr(error.what());
    } catch (...) {
      problem = tr("Your new keys couldn't be made just now. Nothing has changed. Try again.");
    }
    if (shown.expired() || !mounted()) co_return;
    if (problem) {
      setState([this, problem] {
        step_ = StartOverStep::password;
        problem_ = problem;
      });
      co_return;
    }
    if (restarted) co_return;
    core::push(context(), [](ui::BuildContext&) { return restartPage(); });
  }

  StartOverStep step_ = StartOverStep::what;
  std::optional<net::AccountDraft> draft_;
  std::optional<std::array<int, 3>> asked_;
  std::array<ui::TextEditingController, 3> three_;
  ui::TextEditingController password_, newPassword_, again_;
  std::optional<std::string> problem_;
  bool busy_ = false;
  bool usePin_ = false;
};

class StartOverProgressState : public ui::State<StartOverProgressScreen> {
 public:
  void initState() override {
    changes_ = component().account->watch([this] {
      if (mounted()) setState([] {});
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const auto progress = component().account->startOverProgress();
    const bool done = progress && progress->done;
    const bool contested = progress && progress->contested();
    const std::string title = done ? "You've started over" : kTitle;
    ui::Children rows;
    if (progress)
      for (const auto& row : startOverRows(*progress)) {
        auto view = make<SettingRow>(row.title);
        view->icon = row.done ? lineIcon("circle-check", AppColors::online(tokens)) : lineIcon("circle");
        rows.push_back(ui::keyed(row.key, view));
      }
    auto section = make<PaneSection>(title, std::move(rows));
    if (!done)
      section->note = contested
                          ? "Your keys were already moved to other new keys, from a device that isn't "
                            "yours. Your move goes ahead: friends will see two new keys and should check "
                            "with you in person."
                          : "You can leave this page: it goes on, and friends and circles still to be "
                            "told are told as they come online.";
    else
      section->note = contested ? "Your keys were also moved to other new keys, from a device that isn't "
                                  "yours. Ask your friends to check in person which keys are yours."
                                : "Anyone with your old keys can't use your account any more. Compare safety "
                                  "numbers with the people you talk to most.";
    ui::Children children;
    children.push_back(
        done ? withHeader(plainHeader(context, tr("Files in circles' Files spaces stay on the "
                                                  "circles' keys until each circle gets new ones.")),
                          section)
             : ui::Child(section));
    if (done) {
      children.push_back(accountGap(context, 8));
      children.push_back(ui::keyed("start-over-done", accountButton("Done", "check", [this] {
                                     runDetached(component().account->dismissStartOver());
                                     close(this->context());
                                   })));
    }
    return make<services::UsageScreen>("settings/start-over/progress",
                                       make<AccountPage>(title, std::move(children)));
  }

 private:
  base::Subscription changes_;
};

}  // namespace

std::unique_ptr<ui::StateBase> StartOverSection::createState() const {
  return std::make_unique<StartOverSectionState>();
}

std::unique_ptr<ui::StateBase> StartOverScreen::createState() const {
  return std::make_unique<StartOverState>();
}

std::unique_ptr<ui::StateBase> StartOverProgressScreen::createState() const {
  return std::make_unique<StartOverProgressState>();
}

ui::Child startOverSection(std::shared_ptr<AccountSeam> account) {
  return make<StartOverSection>(std::move(account));
}

}  // namespace settings
