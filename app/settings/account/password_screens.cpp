#include "app/settings/account/password_screens.h"

#include "app/core/state/app_state.h"
#include "app/net/account/account_error.h"
#include "app/settings/account/account_views.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "app/settings/services/usage_views.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

std::optional<std::string> newPasswordProblem(const std::string& password, const std::string& again) {
  // Counted as stored: a password is never trimmed.
  if (password.size() < 10) return "A password is at least 10 characters.";
  if (again != password) return "The two new passwords are not the same.";
  return std::nullopt;
}

namespace {

// A section whose header line is the problem, when there is one.
ui::Child withProblem(ui::BuildContext& context, ui::Child section,
                      const std::optional<std::string>& problem) {
  auto column = make<ui::Column>(ui::Children{accountProblem(context, problem), std::move(section)});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  return column;
}

std::optional<std::string> failureOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const net::AccountError& error) {
    return std::string(error.what());
  } catch (...) {
  }
  return std::nullopt;
}

class ShowWordsState : public ui::State<ShowWordsScreen> {
 public:
  void initState() override {
    if (!component().account->noPasswordYet()) return;
    std::weak_ptr<int> life = this->life();
    base::Task<std::optional<net::Words>> ask = component().account->wordsWithoutPassword();
    ask.whenDone([this, life, ask] {
      if (life.expired() || !mounted() || words_) return;
      try {
        if (auto words = ask.result()) shown(std::move(*words));
      } catch (...) {
        // Nothing to show: the password section stays.
      }
    });
  }
  void dispose() override {
    // The words leave memory with the screen.
    if (words_)
      for (auto& word : *words_)
        std::fill(word.begin(), word.end(), '\0');
  }

  ui::Child build(ui::BuildContext& context) override {
    ui::Children children;
    if (words_) {
      auto section = make<PaneSection>("Your recovery words",
                                       ui::Children{make<SettingRowBox>(make<RecoveryWordsGrid>(*words_))});
      section->note = "Make sure nobody can see your screen. Write them down in this order.";
      children.push_back(section);
    } else {
      auto section = make<PaneSection>(
          "Your password first",
          ui::Children{accountField(password_, "Password", "Password",
                                    {true, "current-password", {}, [this](const std::string&) { open(); }})});
      children.push_back(withProblem(context, section, problem_));
      children.push_back(accountGap(context, 8));
      children.push_back(ui::keyed("show-words", accountButton(
                                                     busy_ ? "Opening\u2026" : "Show my words", "eye",
                                                     busy_ ? std::function<void()>() : [this] { open(); })));
    }
    return make<services::UsageScreen>("account/words",
                                       make<AccountPage>("Recovery words", std::move(children)));
  }

 private:
  void open() {
    if (busy_) return;
    setState([this] {
      busy_ = true;
      problem_.reset();
    });
    std::weak_ptr<int> life = this->life();
    base::Task<net::Words> reveal = component().account->revealWords(password_.text());
    reveal.whenDone([this, life, reveal] {
      if (life.expired() || !mounted()) return;
      std::optional<net::Words> words;
      std::optional<std::string> problem;
      try {
        words = reveal.result();
      } catch (...) {
        problem = failureOf(std::current_exception()).value_or("That did not work.");
      }
      setState([&] {
        busy_ = false;
        problem_ = problem;
      });
      if (words) shown(std::move(*words));
    });
  }

  void shown(net::Words words) {
    setState([&] { words_ = std::move(words); });
    if (auto* state = core::AppState::maybeOf(context())) state->setFlag("words_later", false);
  }

  ui::TextEditingController password_;
  std::optional<net::Words> words_;
  std::optional<std::string> problem_;
  bool busy_ = false;
};

class ChangePasswordState : public ui::State<ChangePasswordScreen> {
 public:
  void initState() override { first_ = component().account->noPasswordYet(); }

  ui::Child build(ui::BuildContext& context) override {
    ui::Children children;
    if (!first_) {
      children.push_back(make<PaneSection>("Your password now",
                                           ui::Children{accountField(current_, "Password", "Password now",
                                                                     {true, "current-password", {}, {}})}));
      children.push_back(accountGap(context, 6));
    }
    auto section = make<PaneSection>(
        first_ ? "Choose a password" : "A new one",
        ui::Children{accountField(new_, "New password", "New password", {true, "new-password", {}, {}}),
                     accountField(again_, "The same again", "The new password again",
                                  {true, "new-password", {}, [this](const std::string&) { change(); }})});
    section->note = first_ ? "With your username and this password you can sign in on another device. Your "
                             "recovery words stay the same."
                           : "Your backup is sealed again with it. Your recovery words stay the same.";
    children.push_back(withProblem(context, section, problem_));
    children.push_back(accountGap(context, 8));
    const std::string label = busy_ ? "Sealing\u2026" : first_ ? "Set password" : "Change password";
    children.push_back(ui::keyed(
        "change-password", accountButton(
                               tr(label), "lock", busy_ ? std::function<void()>() : [this] { change(); })));
    return make<services::UsageScreen>(
        "account/password",
        make<AccountPage>(first_ ? "Set a password" : "Change password", std::move(children)));
  }

 private:
  void change() {
    if (busy_) return;
    if (auto problem = newPasswordProblem(new_.text(), again_.text())) {
      setState([&] { problem_ = problem; });
      return;
    }
    setState([this] {
      busy_ = true;
      problem_.reset();
    });
    std::weak_ptr<int> life = this->life();
    auto account = component().account;
    base::Task<void> work =
        first_ ? account->setPassword(new_.text()) : account->changePassword(current_.text(), new_.text());
    work.whenDone([this, life, work] {
      if (life.expired() || !mounted()) return;
      std::optional<std::string> problem;
      bool failed = false;
      try {
        work.result();
      } catch (...) {
        failed = true;
        problem = failureOf(std::current_exception()).value_or("That did not work.");
      }
      setState([&] {
        busy_ = false;
        problem_ = problem;
      });
      if (failed) return;
      try {
        vendrel::VendrelToast::of(context()).toast(
            make<ui::Text>(tr(first_ ? "Password set" : "Password changed")));
      } catch (const std::logic_error&) {
        // No toast host above this page: closing says enough.
      }
      if (auto* navigator = ui::Navigator::maybeOf(context()); navigator && navigator->canPop())
        navigator->pop();
    });
  }

  bool first_ = false;
  ui::TextEditingController current_, new_, again_;
  std::optional<std::string> problem_;
  bool busy_ = false;
};

}  // namespace

std::unique_ptr<ui::StateBase> ShowWordsScreen::createState() const {
  return std::make_unique<ShowWordsState>();
}

std::unique_ptr<ui::StateBase> ChangePasswordScreen::createState() const {
  return std::make_unique<ChangePasswordState>();
}

}  // namespace settings
