#include "app/settings/account/sign_in_screen.h"

#include "app/core/shell/show_choices.h"
#include "app/net/account/account_error.h"
#include "app/settings/account/account_views.h"
#include "app/settings/account/sign_in_model.h"
#include "app/settings/kit/kit_extras.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/services/usage_views.h"
#include "base/text.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_segmented_control.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

ui::Child withProblem(ui::BuildContext& context, ui::Child section,
                      const std::optional<std::string>& problem) {
  auto column = make<ui::Column>(ui::Children{accountProblem(context, problem), std::move(section)});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  return column;
}

class SignInState : public ui::State<SignInScreen> {
 public:
  void initState() override { username_.setText(component().username); }

  ui::Child build(ui::BuildContext& context) override {
    ui::Children children;
    const std::string relay = component().account->relayAddress();
    if (needsPassword_) {
      auto section = make<PaneSection>(
          "Choose a password",
          ui::Children{
              accountField(newPassword_, "New password", "New password",
                           {true, "new-password", {}, [this](const std::string&) { withNewPassword(); }})});
      section->note =
          "Your words opened your account, but no backup of it was found on the server" +
          noBackupHereWords(relay) +
          ". Choose a password to keep one again, so you can sign in with your username next time.";
      children.push_back(withProblem(context, section, problem_));
      children.push_back(accountGap(context, 8));
      children.push_back(
          ui::keyed("sign-in", accountButton(
                                   busy_ ? "Signing in\u2026" : "Sign in", "arrow-right",
                                   busy_ ? std::function<void()>() : [this] { withNewPassword(); })));
      return page(std::move(children));
    }
    std::vector<vendrel::VendrelSegmentedOption> options{{"password", make<ui::Text>("Username")},
                                                         {"words", make<ui::Text>("Recovery words")}};
    auto modes = make<vendrel::VendrelSegmentedControl>(options, words_ ? "words" : "password",
                                                        [this](const std::string& value) {
                                                          setState([&] {
                                                            words_ = value == "words";
                                                            problem_.reset();
                                                          });
                                                        });
    modes->label = "How to sign in";
    children.push_back(modes);
    children.push_back(accountGap(context, 4));
    if (words_) {
      auto input =
          make<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md, vendrel::VendrelInputType::text);
      input->controller = &typedWords_;
      input->placeholder = "word word word \u2026";
      input->capitalization = ui::TextCapitalization::none;
      input->semanticLabel = "Recovery words";
      input->onSubmitted = [this](const std::string&) { withWords(); };
      auto section = make<PaneSection>("Your recovery words", ui::Children{make<SettingRowBox>(input)});
      section->note =
          "The 12 words you wrote down, in order, with spaces between. No password or code is needed.";
      children.push_back(withProblem(context, section, problem_));
    } else {
      auto section = make<PaneSection>(
          "Your account",
          ui::Children{
              accountField(username_, "username", "Username", {false, "username", {}, {}}),
              accountField(password_, "Password", "Password",
                           {true, "current-password", {}, [this](const std::string&) { withPassword(); }})});
      children.push_back(withProblem(context, section, needsCode_ ? std::nullopt : problem_));
      if (needsCode_) {
        children.push_back(accountGap(context, 6));
        ui::Children rows{accountField(number_, "+1 555 010 0199", "Phone number",
                                       {false, "tel", ui::TextInputPurpose::phone, {}})};
        auto text = make<SettingRow>(codeSent_ ? "Text me another code" : "Text me a code");
        text->icon = settingsIcon("message-square");
        text->off = busy_;
        if (!busy_) text->onPress = [this] { textCode(); };
        rows.push_back(ui::keyed("text-code", text));
        if (codeSent_)
          rows.push_back(accountField(code_, "Code", "Code from the text",
                                      {false, "one-time-code", ui::TextInputPurpose::number,
                                       [this](const std::string&) { withPassword(); }}));
        auto number = make<PaneSection>("Your number", std::move(rows));
        number->note =
            "This account has a verified number. Type it, and a code is texted to it to show it's you.";
        children.push_back(withProblem(context, number, problem_));
      }
    }
    children.push_back(accountGap(context, 6));
    if (auto words = signInRelayWords(relay)) {
      children.push_back(ui::keyed("sign-in-relay", make<SettingsCallout>("globe", *words)));
      children.push_back(accountGap(context, 6));
    }
    children.push_back(make<SettingsCallout>("smartphone",
                                             "Signing in makes this device your account. Anything on it from "
                                             "before, as someone else, is replaced, "
                                             "and the app starts again."));
    children.push_back(accountGap(context, 8));
    std::function<void()> go;
    if (!busy_ && (words_ || !needsCode_ || codeSent_))
      go = words_ ? std::function<void()>([this] { withWords(); }) : [this] { withPassword(); };
    const std::string label =
        busy_ ? (words_ ? "Opening your account\u2026" : "Signing in\u2026") : "Sign in";
    children.push_back(ui::keyed("sign-in", accountButton(label, "arrow-right", go)));
    return page(std::move(children));
  }

 private:
  ui::Child page(ui::Children children) {
    return make<services::UsageScreen>("account/sign-in", make<AccountPage>("Sign in", std::move(children)));
  }

  // Runs one attempt: busy meanwhile, its failure shown as the account screens show failures.
  template <typename T>
  void run(base::Task<T> attempt, std::function<void(T)> then) {
    std::weak_ptr<int> life = this->life();
    attempt.whenDone([this, life, attempt, then] {
      if (life.expired() || !mounted()) return;
      try {
        T value = attempt.result();
        setState([this] { busy_ = false; });
        then(std::move(value));
      } catch (...) {
        fail(std::current_exception());
      }
    });
  }
  void fail(std::exception_ptr failure) {
    const auto shown = SignInFailure::of(failure, component().account->relayAddress());
    setState([&] {
      busy_ = false;
      if (shown.needsCode) needsCode_ = true;
      problem_ = shown.text;
    });
  }
  bool start() {
    if (busy_) return false;
    setState([this] {
      busy_ = true;
      problem_.reset();
    });
    return true;
  }
  void refuse(std::string problem) {
    setState([&] {
      busy_ = false;
      problem_ = std::move(problem);
    });
  }

  void withPassword() {
    if (!start()) return;
    const std::string username = SignInChecks::usernameOf(username_.text());
    if (auto problem = SignInChecks::passwordProblem(username, password_.text(), needsCode_, code_.text()))
      return refuse(*problem);
    std::optional<std::string> code, number;
    if (needsCode_) {
      code = std::string(base::trimmed(code_.text()));
      number = number_.text();
    }
    run<net::AccountRestore>(
        component().account->signInWithPassword(username, password_.text(), code, number),
        [this](net::AccountRestore restore) { finish(std::move(restore), std::nullopt); });
  }

  void textCode() {
    if (!start()) return;
    std::weak_ptr<int> life = this->life();
    base::Task<void> sent =
        component().account->textCode(SignInChecks::usernameOf(username_.text()), number_.text());
    sent.whenDone([this, life, sent] {
      if (life.expired() || !mounted()) return;
      try {
        sent.result();
        setState([this] {
          busy_ = false;
          codeSent_ = true;
        });
      } catch (...) {
        fail(std::current_exception());
      }
    });
  }

  void withWords() {
    if (!start()) return;
    const net::Words words = SignInChecks::wordsOf(typedWords_.text());
    if (auto problem = SignInChecks::wordsProblem(words)) return refuse(*problem);
    run<net::AccountRestore>(component().account->signInWithWords(words),
                             [this](net::AccountRestore restore) {
                               if (restore.found) return finish(std::move(restore), std::nullopt);
                               setState([&] {
                                 pending_ = std::move(restore);
                                 needsPassword_ = true;
                               });
                             });
  }

  void withNewPassword() {
    if (!start()) return;
    if (auto problem = SignInChecks::newPasswordProblem(newPassword_.text())) return refuse(*problem);
    setState([this] { busy_ = false; });
    if (pending_) finish(*pending_, newPassword_.text());
  }

  void finish(net::AccountRestore restore, std::optional<std::string> password) {
    auto account = component().account;
    if (!account->paired()) return complete(std::move(restore), std::move(password));
    run<bool>(account->wouldChangeIdentity(restore), [this, restore, password](bool changes) {
      if (!changes) return complete(restore, password);
      const auto phone = component().account->phoneAccountAddress();
      const bool samePhone = !phone || base::asciiLower(*phone) == base::asciiLower(restore.address);
      const std::string title =
          samePhone
              ? "This account is someone other than your phone. Signed in to it, this computer and your "
                "phone are different people to your friends: messages from each come from someone else."
              : "This isn't the account your phone is in. Signed in to it, this computer and your phone are "
                "different people to your friends: messages from each come from someone else.";
      std::weak_ptr<int> life = this->life();
      core::showChoices(context(),
                        {core::Choice("Sign in anyway", "key-round",
                                      [this, life, restore, password] {
                                        if (!life.expired() && mounted()) complete(restore, password);
                                      })},
                        title);
    });
  }

  void complete(net::AccountRestore restore, std::optional<std::string> password) {
    if (!start()) return;
    run<bool>(component().account->finish(std::move(restore), std::move(password)), [this](bool restarted) {
      if (restarted) return;
      if (auto* navigator = ui::Navigator::maybeOf(context())) {
        auto route = std::make_shared<ui::PageRoute>([](ui::BuildContext&) { return restartPage(); });
        if (navigator->canPop()) navigator->pop();
        navigator->push(route);
      }
    });
  }

  bool words_ = false, needsCode_ = false, codeSent_ = false, needsPassword_ = false, busy_ = false;
  ui::TextEditingController username_, password_, number_, code_, typedWords_, newPassword_;
  std::optional<net::AccountRestore> pending_;
  std::optional<std::string> problem_;
};

}  // namespace

std::unique_ptr<ui::StateBase> SignInScreen::createState() const {
  return std::make_unique<SignInState>();
}

}  // namespace settings
