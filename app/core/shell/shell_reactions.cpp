#include "app/core/shell/shell_reactions.h"

#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/show_choices.h"
#include "app/core/state/app_state.h"
#include "base/failure.h"
#include "engine/ui/ui_root.h"

namespace core {

namespace ui = engine::ui;

namespace {

// The start-up sheets wait for the window to settle first.
constexpr ui::Micros kSheetsAfter = ui::ms(600);
// Invite words are renewed once the start's own traffic has passed.
constexpr ui::Micros kRenewInviteWordsAfter = ui::ms(30'000);

}  // namespace

ShellReactions::ShellReactions(AppShellState& shell) : shell_(shell) {
  ShellEvents& events = ShellEvents::instance();
  listening_.push_back(events.listen([this] { notes(); }));
  subscriptions_.push_back(
      Sms::instance().ringActions().listen([this](const std::string& action) { ringAction(action); }));
  subscriptions_.push_back(events.joins().listen([this](const CircleJoin& join) { someoneJoined(join); }));
  std::weak_ptr<int> alive = life_;
  shell_.root().addPostFrameCallback([this, alive] {
    if (!alive.expired()) afterFirstFrame();
  });
  shell_.root().scheduleFrame();
  sheets_.start(shell_.root().scheduler(), kSheetsAfter, [this] { startUpSheets(); });
  listening_.push_back(events.profile().listen([this] { packGifts(); }));
  inviteWords_.start(shell_.root().scheduler(), kRenewInviteWordsAfter, [this] {
    if (mounted()) ShellEvents::instance().renewInviteWords();
  });
  subscriptions_.push_back(
      events.notices().listen([this](const PackNotice& notice) { this->notice(notice); }));
  subscriptions_.push_back(events.nameNotices().listen([this](const std::string& text) {
    if (mounted()) toast(text);
  }));
}

ShellReactions::~ShellReactions() = default;

bool ShellReactions::mounted() const {
  return shell_.mounted();
}

void ShellReactions::toast(const std::string& text, bool danger) {
  core::toast(shell_.context(), text,
              danger ? vendrel::VendrelToastTone::danger : vendrel::VendrelToastTone::neutral);
}

void ShellReactions::afterFirstFrame() {
  if (!mounted()) return;
  ShellEvents& events = ShellEvents::instance();
  events.takeHeldLink();
  events.promptUsername();
  if (std::optional<std::string> link = events.takeHeldAddMe()) events.askToAdd(*link);
}

base::Task<void> ShellReactions::startUpSheets() {
  std::weak_ptr<int> alive = life_;
  if (!mounted()) co_return;
  co_await ShellEvents::instance().whatsNew();
  if (alive.expired() || !mounted()) co_return;
  co_await ShellEvents::instance().earningGuide();
  if (alive.expired()) co_return;
  ready_ = true;
  packGifts();
}

void ShellReactions::packGifts() {
  if (mounted() && ready_) ShellEvents::instance().packGifts();
}

base::Task<void> ShellReactions::ringAction(std::string action) {
  if (!ShellEvents::instance().ringing()) co_return;
  std::weak_ptr<int> alive = life_;
  try {
    co_await ShellEvents::instance().answerRing(action);
    if (alive.expired() || !mounted()) co_return;
    if (action != "decline") shell_.go("voice");
  } catch (const std::exception& failure) {
    if (alive.expired() || !mounted()) co_return;
    toast(std::string("Couldn't answer: ") + failure.what(), true);
  }
}

void ShellReactions::someoneJoined(const CircleJoin& join) {
  if (!mounted()) return;
  if (AppState::of(shell_.context()).choice("notif_joins", "on") != "on") return;
  if (shell_.root().lifecycle() != ui::AppLifecycle::resumed) return;
  if (ShellEvents::instance().openCircleSeed() == join.seed) {
    toast(join.line);
    return;
  }
  const std::string seed = join.seed;
  std::weak_ptr<int> alive = life_;
  core::toast(shell_.context(), join.line, vendrel::VendrelToastTone::neutral,
              vendrel::VendrelToastAction{"Open", [this, alive, seed] {
                                            if (!alive.expired() && mounted())
                                              ShellEvents::instance().openCircle(seed);
                                          }});
}

void ShellReactions::notes() {
  if (!mounted()) return;
  ShellEvents& events = ShellEvents::instance();
  if (std::optional<std::string> circle = events.removal()) {
    events.clearRemoval();
    toast("You were removed from " + *circle);
  }
  if (std::optional<std::string> ended = events.callEnded()) {
    events.clearCallEnded();
    toast(*ended);
  }
}

void ShellReactions::notice(const PackNotice& notice) {
  // The pack's page is the plugins screen's; while there is none, the notice is its text alone.
  if (mounted()) toast(notice.text);
}

}  // namespace core
