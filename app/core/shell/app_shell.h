#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records/person.h"
#include "app/core/shell/nav_history.h"
#include "app/core/state/notifier.h"
#include "base/task.h"
#include "engine/ui/component.h"
#include "engine/ui/events.h"
#include "engine/ui/key.h"
#include "engine/ui/navigator.h"
#include "vendrel/src/logic/command_ranking.h"

namespace core {

class AppShellState;
class ShellReactions;

// A request from a page to show something in the aside band beside it.
struct ShellAside {
  std::string id;
  std::function<engine::ui::Child(engine::ui::BuildContext&, std::function<void()> close)> builder;
};

// The main window's shell: the navigation rail or pill, the list side, the content pane and the aside,
// with the navigation that decides what each band shows.
class AppShell : public engine::ui::StatefulComponent {
 public:
  AppShell() = default;
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  engine::ui::Child status;  // the phone link's status while it has no working route

  static AppShellState* maybeOf(engine::ui::BuildContext& context);
  static bool wideOf(engine::ui::BuildContext& context);
  static bool railOf(engine::ui::BuildContext& context);
  static std::optional<std::string> asideOf(engine::ui::BuildContext& context);
  static std::optional<std::string> showingOf(engine::ui::BuildContext& context);
  static std::optional<std::int64_t> threadOf(engine::ui::BuildContext& context);
  // The room at the foot a page keeps free for the navigation.
  static double pillRoom(engine::ui::BuildContext& context);
};

struct ShowOptions {
  std::optional<std::string> section;
  std::optional<std::string> showing;
  std::optional<std::int64_t> thread;
};

class AppShellState : public engine::ui::State<AppShell> {
 public:
  // The mounted shell, for code with no build context under it.
  static AppShellState*& current();

  void initState() override;
  void dispose() override;
  engine::ui::Child build(engine::ui::BuildContext& context) override;

  // Navigation.
  void show(engine::ui::Child page, ShowOptions options = {});
  void go(const std::string& target, bool selectAll = false);
  void contacts();
  void compose(std::optional<std::string> body = std::nullopt);
  void openThread(std::int64_t thread, std::vector<Person> people,
                  std::optional<std::string> draft = std::nullopt);
  bool openAside(ShellAside aside);
  void closeAside(std::optional<std::string> id = std::nullopt);
  void settings(std::optional<std::string> section = std::nullopt,
                std::optional<std::string> seek = std::nullopt);
  void closeSettings();
  void settingsGone();
  void home();
  void close();
  void goHome();
  bool toggleSide();

  // The archive's menu rows and its counts.
  engine::ui::Children archiveRows();
  base::Task<void> archiveRead();
  base::Task<void> countArchivedUnread();

  // History.
  NavHistory& history() { return history_; }
  bool back();
  bool forward();

  // Keys and the quick switcher.
  bool handleKey(const engine::ui::KeyEvent& event);
  void quickSwitch();
  bool stepConversation(int step);
  std::vector<vendrel::CommandDescriptor> switchEntries() const;
  void runSwitch(const std::string& id);

  // What the bands show, for the lookups and for tests.
  bool wide() const { return wide_; }
  bool pageShown() const { return paneRoute_ != nullptr; }
  const std::optional<std::string>& paneShowing() const { return paneShowing_; }
  std::optional<std::int64_t> paneThread() const { return paneThread_; }
  bool settingsListShown() const { return settingsRoute_ != nullptr; }
  bool archiveShown() const { return archiveRoute_ != nullptr; }
  bool switcherOpen() const { return switcherOpen_; }
  bool sideHidden() const { return sideHidden_; }
  std::optional<std::string> asideOpen() const;

  Observed<long long> archivedCount{0};
  Observed<long long> archivedUnread{0};
  Observed<long long> unreadCount{0};
  Observed<long long> paneChanges{0};
  Observed<std::optional<std::string>> settingsSection{std::nullopt};

 private:
  engine::ui::NavigatorState* sideNavigator() const;
  engine::ui::NavigatorState* paneNavigator() const;
  void popToFirst(engine::ui::NavigatorState* navigator);
  void settingsList();
  void afterFrame(std::function<void()> fn);
  void raisePaneChanges() { paneChanges.set(paneChanges.value() + 1); }
  void dockGo(const std::string& id);
  std::string activeRing() const;

  // History bookkeeping.
  NavPlace place() const;
  bool somethingOver() const;
  void placeSoon();
  void placeLook();
  bool step(int direction);
  void goTo(const NavPlace& place);

  engine::ui::Child sideBand(engine::ui::BuildContext& context, double width, double height);
  engine::ui::Child navigation(engine::ui::BuildContext& context, bool rail);

  engine::ui::GlobalKey sideKey_{"side navigator"};
  engine::ui::GlobalKey paneKey_{"pane navigator"};
  std::shared_ptr<engine::ui::PageRoute> sideHome_, paneBase_;
  std::shared_ptr<engine::ui::PageRoute> paneRoute_, archiveRoute_, settingsRoute_;
  engine::ui::Child panePage_;
  std::optional<std::int64_t> paneThread_;
  std::optional<std::string> paneShowing_, paneSection_;
  std::optional<ShellAside> aside_;
  std::shared_ptr<engine::ui::PageRoute> asideRoute_;
  std::optional<double> listWidth_;
  bool listWidthLoaded_ = false;
  bool sideHidden_ = false, switcherOpen_ = false, wide_ = false, roomy_ = false;
  bool archiveSelectAll_ = false;

  NavHistory history_;
  std::optional<NavPlace> lastPlace_;
  bool placeQueued_ = false, restoring_ = false;
  int keyHandler_ = 0;
  std::vector<Notifier::Listening> listening_;
  std::unique_ptr<ShellReactions> reactions_;
};

}  // namespace core
