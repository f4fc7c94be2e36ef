#include "app/core/shell/app_shell.h"

#include <algorithm>

#include "app/core/facade/sms.h"
#include "app/core/records/conversation_page.h"
#include "app/core/shell/archive_words.h"
#include "app/core/shell/keys.h"
#include "app/core/shell/nav_items.h"
#include "app/core/shell/nav_rail.h"
#include "app/core/shell/page_arrival.h"
#include "app/core/shell/pane_root.h"
#include "app/core/shell/pane_width.h"
#include "app/core/shell/quick_switch.h"
#include "app/core/shell/quick_switcher.h"
#include "app/core/shell/right_click.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/shell_layout.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/shell_reactions.h"
#include "app/core/shell/show_choices.h"
#include "app/core/shell/split_handle.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/app_state.h"
#include "app/core/words/words.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/menu.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace core {

namespace ui = engine::ui;

namespace {

// The mouse's back and forward buttons.
constexpr int kBackButton = 8, kForwardButton = 16;

// What the shell shows, for every screen below it.
class ShellScope : public ui::InheritedComponent {
 public:
  ShellScope(AppShellState* state, bool wide, bool rail, std::optional<std::int64_t> thread,
             std::optional<std::string> showing, std::optional<std::string> aside, ui::Child child)
      : InheritedComponent(std::move(child)),
        state(state),
        wide(wide),
        rail(rail),
        thread(thread),
        showing(std::move(showing)),
        aside(std::move(aside)) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    const auto& o = static_cast<const ShellScope&>(old);
    return o.wide != wide || o.rail != rail || o.thread != thread || o.showing != showing || o.aside != aside;
  }
  AppShellState* state;
  bool wide, rail;
  std::optional<std::int64_t> thread;
  std::optional<std::string> showing, aside;
};

const ShellScope* scopeOf(ui::BuildContext& context, bool subscribe) {
  if (subscribe) return context.dependOn<ShellScope>();
  return context.read<ShellScope>();
}

std::shared_ptr<ui::Positioned> placed(ui::Child child, std::optional<double> left, std::optional<double> top,
                                       std::optional<double> width, std::optional<double> height,
                                       std::optional<double> right = std::nullopt,
                                       std::optional<double> bottom = std::nullopt) {
  auto p = std::make_shared<ui::Positioned>(std::move(child));
  p->left = left;
  p->top = top;
  p->width = width;
  p->height = height;
  p->right = right;
  p->bottom = bottom;
  return p;
}

// A key on a page built elsewhere, so the same place is recognised again.
ui::Child keyedPage(const std::string& key, ui::Child page) {
  return ui::keyed(key, std::make_shared<vendrel::KeyedSubtree>(std::move(page)));
}

ui::Child rule(ui::Color color) {
  return std::make_shared<ui::ColoredBox>(color);
}

// Every band sees its own size as the screen's.
ui::Child sized(ui::BuildContext& context, double width, double height, ui::Child child) {
  ui::MediaData media = ui::MediaData::of(context);
  media.size = {std::max(0.0, width), std::max(0.0, height)};
  return std::make_shared<ui::MediaScope>(media, std::move(child));
}

// The list side's own page when no conversation list has joined the app yet.
ui::Child emptyMessages() {
  return std::make_shared<ZelkoPage>("Messages", nullptr);
}

bool typing(ui::UiRoot& root) {
  ui::FocusNode* focused = root.focus().primaryFocus();
  return focused && focused->textInput != nullptr;
}

}  // namespace

// ---- lookups ----

std::unique_ptr<ui::StateBase> AppShell::createState() const {
  return std::make_unique<AppShellState>();
}

AppShellState* AppShell::maybeOf(ui::BuildContext& context) {
  const ShellScope* scope = scopeOf(context, false);
  return scope ? scope->state : nullptr;
}
bool AppShell::wideOf(ui::BuildContext& context) {
  const ShellScope* scope = scopeOf(context, true);
  return scope && scope->wide;
}
bool AppShell::railOf(ui::BuildContext& context) {
  const ShellScope* scope = scopeOf(context, true);
  return scope && scope->rail;
}
std::optional<std::string> AppShell::asideOf(ui::BuildContext& context) {
  const ShellScope* scope = scopeOf(context, true);
  return scope ? scope->aside : std::nullopt;
}
std::optional<std::string> AppShell::showingOf(ui::BuildContext& context) {
  const ShellScope* scope = scopeOf(context, true);
  return scope ? scope->showing : std::nullopt;
}
std::optional<std::int64_t> AppShell::threadOf(ui::BuildContext& context) {
  const ShellScope* scope = scopeOf(context, true);
  return scope ? scope->thread : std::nullopt;
}
double AppShell::pillRoom(ui::BuildContext& context) {
  const ShellInk ink = ShellInk::of(context);
  const ShellScope* scope = scopeOf(context, true);
  if (ink.bevel) return scope && scope->rail ? 0 : 58;
  if (scope && scope->rail) return ink.space(4);
  return NavPill::clearance(ink);
}

AppShellState*& AppShellState::current() {
  static AppShellState* shell = nullptr;
  return shell;
}

// ---- life ----

void AppShellState::initState() {
  current() = this;
  sideHome_ = std::make_shared<ui::PageRoute>([](ui::BuildContext& context) -> ui::Child {
    if (shellPages().conversations) return shellPages().conversations(context, false, false);
    return emptyMessages();
  });
  paneBase_ = std::make_shared<ui::PageRoute>([](ui::BuildContext& context) -> ui::Child {
    if (AppShell::wideOf(context) && shellPages().base) return shellPages().base(context);
    return std::make_shared<ui::SizedBox>(std::nullopt, std::nullopt);
  });
  history_.back = [this] { return back(); };
  history_.forward = [this] { return forward(); };
  history_.toggleSide = [this] { return toggleSide(); };
  keyHandler_ =
      root().focus().addGlobalKeyHandler([this](const ui::KeyEvent& event) { return handleKey(event); });
  auto rebuild = [this] {
    if (mounted()) setState();
  };
  listening_.push_back(unreadCount.listen(rebuild));
  listening_.push_back(archivedUnread.listen(rebuild));
  placeSoon();
  reactions_ = std::make_unique<ShellReactions>(*this);
}

void AppShellState::dispose() {
  reactions_.reset();
  root().focus().removeGlobalKeyHandler(keyHandler_);
  listening_.clear();
  if (current() == this) current() = nullptr;
}

ui::NavigatorState* AppShellState::sideNavigator() const {
  return sideKey_.currentState<ui::NavigatorState>();
}
ui::NavigatorState* AppShellState::paneNavigator() const {
  return paneKey_.currentState<ui::NavigatorState>();
}

void AppShellState::popToFirst(ui::NavigatorState* navigator) {
  if (!navigator) return;
  while (navigator->canPop())
    navigator->pop();
}

void AppShellState::afterFrame(std::function<void()> fn) {
  std::weak_ptr<int> alive = life();
  root().addPostFrameCallback([alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  });
  root().scheduleFrame();
}

// ---- navigation ----

void AppShellState::show(ui::Child page, ShowOptions options) {
  ui::NavigatorState* navigator = paneNavigator();
  if (!navigator) {
    afterFrame([this, page, options] {
      if (paneNavigator()) show(page, options);
    });
    return;
  }
  auto route = std::make_shared<ui::PageRoute>([page](ui::BuildContext& context) -> ui::Child {
    const bool wide = AppShell::wideOf(context);
    return std::make_shared<PaneRoot>(wide, std::make_shared<PageArrival>(wide, page));
  });
  route->opening = PageArrival::kOpening;
  route->closing = PageArrival::kClosing;
  const bool hadPage = paneRoute_ != nullptr;
  paneRoute_ = route;
  panePage_ = page;
  paneThread_ = options.thread;
  paneShowing_ = options.showing;
  paneSection_ = options.section;
  aside_.reset();
  asideRoute_.reset();
  settingsSection.set(options.showing == "settings" ? options.section : std::nullopt);
  if (options.showing != "settings" && settingsRoute_) home();
  std::weak_ptr<int> alive = life();
  ui::PageRoute* raw = route.get();
  route->onPopped = [this, alive, raw] {
    if (alive.expired() || paneRoute_.get() != raw) return;
    paneRoute_.reset();
    panePage_.reset();
    paneThread_.reset();
    paneShowing_.reset();
    paneSection_.reset();
    sideHidden_ = false;
    aside_.reset();
    asideRoute_.reset();
    settingsSection.set(std::nullopt);
    raisePaneChanges();
    if (mounted()) setState();
  };
  // The page shown before stays beneath the new one until it has arrived.
  navigator->pushReplacing(route, 1);
  if (hadPage) raisePaneChanges();
  setState();
  placeSoon();
}

void AppShellState::go(const std::string& target, bool selectAll) {
  const ShellPages& pages = shellPages();
  if (target == "new") {
    std::vector<Choice> choices;
    if (pages.compose) choices.push_back({"New chat", "message-square-plus", [this] { compose(); }});
    if (pages.newGroup) {
      choices.push_back({"New group", "users", [this] {
                           if (mounted())
                             show(keyedPage("new-group", shellPages().newGroup(context())),
                                  {std::nullopt, "new", std::nullopt});
                         }});
    }
    if (choices.empty()) return;
    showChoices(context(), std::move(choices), "Start something new");
    return;
  }
  if (target == "contacts") return contacts();
  if (target == "settings") return settings();
  if (target == "voice") return;  // spaces have no screen in this app yet
  if (target != "messages" && target != "archive") return;
  if (target == "archive" && !pages.conversations) return;
  if (paneRoute_ && paneShowing_) close();
  ui::NavigatorState* side = sideNavigator();
  if (!side) return;
  if (target == "archive" && archiveRoute_ && !settingsRoute_ && !selectAll) return;
  if (target != "archive") popToFirst(side);
  if (target == "archive") {
    archiveSelectAll_ = selectAll;
    auto route = std::make_shared<ui::PageRoute>([selectAll](ui::BuildContext& context) -> ui::Child {
      return keyedPage(
          selectAll ? "archive-select" : "archive",
          std::make_shared<PageArrival>(false, shellPages().conversations(context, true, selectAll),
                                        PageArrival::kSideSlide));
    });
    route->opening = PageArrival::kSideSlide;
    route->closing = PageArrival::kSideSlideBack;
    archiveRoute_ = route;
    std::weak_ptr<int> alive = life();
    ui::PageRoute* raw = route.get();
    route->onPopped = [this, alive, raw] {
      if (alive.expired() || archiveRoute_.get() != raw) return;
      archiveRoute_.reset();
      if (mounted()) setState();
    };
    side->pushReplacing(route, 1);
  }
  setState();
  placeSoon();
}

void AppShellState::contacts() {
  if (!shellPages().contacts) return;
  show(keyedPage("contacts", shellPages().contacts(context())), {std::nullopt, "contacts", std::nullopt});
}

void AppShellState::compose(std::optional<std::string> body) {
  if (!shellPages().compose) return;
  static int made = 0;
  show(keyedPage("new-" + std::to_string(++made), shellPages().compose(body)),
       {std::nullopt, "new", std::nullopt});
}

void AppShellState::openThread(std::int64_t thread, std::vector<Person> people,
                               std::optional<std::string> draft) {
  if (!shellPages().conversation) return;
  if (paneThread_ == thread && paneRoute_ && paneRoute_->isCurrent() && !draft) return;
  std::string key = "thread-" + std::to_string(thread) + "-" +
                    (draft ? std::to_string(std::hash<std::string>{}(*draft)) : "");
  show(keyedPage(key, shellPages().conversation(thread, people, draft)),
       {std::nullopt, std::nullopt, thread});
}

bool AppShellState::openAside(ShellAside aside) {
  if (!paneRoute_) return false;
  aside_ = std::move(aside);
  asideRoute_ = paneRoute_;
  setState();
  return true;
}

void AppShellState::closeAside(std::optional<std::string> id) {
  if (!mounted() || !aside_ || (id && aside_->id != *id)) return;
  if (root().inFrame()) {
    afterFrame([this, id] { closeAside(id); });
    return;
  }
  aside_.reset();
  asideRoute_.reset();
  setState();
}

std::optional<std::string> AppShellState::asideOpen() const {
  if (aside_ && asideRoute_ == paneRoute_) return aside_->id;
  return std::nullopt;
}

void AppShellState::settingsList() {
  ui::NavigatorState* side = sideNavigator();
  if (!side || settingsRoute_ || !shellPages().settingsList) return;
  auto route = std::make_shared<ui::PageRoute>([](ui::BuildContext& context) -> ui::Child {
    return keyedPage("settings", std::make_shared<PageArrival>(AppShell::wideOf(context),
                                                               shellPages().settingsList(context)));
  });
  route->opening = PageArrival::kOpening;
  route->closing = PageArrival::kClosing;
  settingsRoute_ = route;
  std::weak_ptr<int> alive = life();
  ui::PageRoute* raw = route.get();
  route->onPopped = [this, alive, raw] {
    if (alive.expired() || settingsRoute_.get() != raw) return;
    settingsRoute_.reset();
    if (paneShowing_ == "settings") close();
    if (mounted()) setState();
  };
  side->push(route);
}

void AppShellState::settings(std::optional<std::string> section, std::optional<std::string> seek) {
  const ShellPages& pages = shellPages();
  if (!pages.settingsList) return;
  if (!sideNavigator()) {
    afterFrame([this, section, seek] {
      if (sideNavigator()) settings(section, seek);
    });
    return;
  }
  settingsList();
  if (!section && wide_ && !settingsSection.value() && pages.firstSettingsSection)
    section = pages.firstSettingsSection();
  if (section && pages.settingsSection) {
    std::string key = "settings-" + *section + "-" + seek.value_or("");
    show(keyedPage(key, pages.settingsSection(*section, seek)), {section, "settings", std::nullopt});
  } else if (!wide_ && paneShowing_ == "settings") {
    close();
  }
  setState();
  placeSoon();
}

void AppShellState::closeSettings() {
  if (!settingsRoute_) return;
  ui::NavigatorState* side = sideNavigator();
  auto route = settingsRoute_;
  settingsRoute_.reset();
  // The settings list stands on top of whatever the side shows, so popping it removes it alone.
  if (side && route->isCurrent()) side->pop();
  if (paneShowing_ == "settings") close();
  setState();
  placeSoon();
}

void AppShellState::settingsGone() {
  if (paneShowing_ == "settings") close();
}

void AppShellState::home() {
  popToFirst(sideNavigator());
  setState();
}

void AppShellState::close() {
  popToFirst(paneNavigator());
  setState();
}

void AppShellState::goHome() {
  if (settingsRoute_) closeSettings();
  close();
  go("messages");
}

bool AppShellState::toggleSide() {
  if (!wide_ || !paneRoute_) return false;
  setState([&] { sideHidden_ = !sideHidden_; });
  return true;
}

void AppShellState::dockGo(const std::string& id) {
  if (id == "messages") return goHome();
  go(id);
}

std::string AppShellState::activeRing() const {
  return core::activeRing(paneShowing_, settingsRoute_ != nullptr, archiveRoute_ != nullptr, false);
}

// ---- archive ----

ui::Children AppShellState::archiveRows() {
  ui::Children rows;
  const long long archived = archivedCount.value();
  auto item = [](const std::string& icon, const std::string& label, std::function<void()> run) {
    auto glyph = std::make_shared<vendrel::AppIcon>(iconNamed(icon), 16);
    glyph->filled = true;
    return std::make_shared<vendrel::VendrelMenuItem>(
        glyph, std::make_shared<ui::Text>(Words::instance().say(label)), std::move(run));
  };
  rows.push_back(std::make_shared<vendrel::VendrelMenuLabel>(archiveHeading(archived)));
  rows.push_back(item("check-check", "Mark all as read", [this] { archiveRead(); }));
  if (archived > 0) rows.push_back(item("list-checks", "Select all", [this] { go("archive", true); }));
  return rows;
}

base::Task<void> AppShellState::archiveRead() {
  std::weak_ptr<int> alive = life();
  std::vector<std::int64_t> unread;
  try {
    PageQuery query;
    query.archived = true;
    ConversationPage page = co_await Sms::instance().conversationsPage(query);
    for (const Conversation& conversation : page.items) {
      if (conversation.unread) unread.push_back(conversation.id);
    }
  } catch (const std::exception& failure) {
    if (!alive.expired() && mounted())
      toast(context(), Words::instance().say("Couldn't read the archive:") + " " + failure.what(),
            vendrel::VendrelToastTone::danger);
    co_return;
  }
  if (alive.expired() || !mounted()) co_return;
  // Outside networks' archived chats join here once the inbox exists.
  if (unread.empty()) {
    toast(context(), "Nothing is unread in the archive");
    co_return;
  }
  int failures = 0;
  for (std::int64_t thread : unread) {
    try {
      co_await Sms::instance().markRead(thread);
    } catch (const std::exception&) {
      ++failures;
    }
  }
  if (alive.expired() || !mounted()) co_return;
  raisePaneChanges();
  countArchivedUnread();
  ArchiveReadResult result = archiveReadWords(static_cast<int>(unread.size()), 0, failures);
  toast(context(), result.text,
        result.danger ? vendrel::VendrelToastTone::danger : vendrel::VendrelToastTone::neutral);
}

base::Task<void> AppShellState::countArchivedUnread() {
  std::weak_ptr<int> alive = life();
  try {
    PageQuery query;
    query.archived = true;
    ConversationPage page = co_await Sms::instance().conversationsPage(query);
    long long count = 0;
    for (const Conversation& conversation : page.items)
      count += conversation.unread ? 1 : 0;
    if (!alive.expired()) archivedUnread.set(count);
  } catch (const std::exception&) {
    // A failed count changes nothing.
  }
}

// ---- history ----

NavPlace AppShellState::place() const {
  NavPlace here;
  here.side = settingsRoute_ ? "settings" : archiveRoute_ ? "archive" : "messages";
  if (paneRoute_) {
    here.page = panePage_;
    here.thread = paneThread_;
    here.showing = paneShowing_;
    here.section = paneSection_;
  }
  return here;
}

bool AppShellState::somethingOver() const {
  if (paneRoute_ && !paneRoute_->isCurrent()) return true;
  ui::NavigatorState* side = sideNavigator();
  if (!side) return false;
  size_t expected = 1 + (archiveRoute_ ? 1 : 0) + (settingsRoute_ ? 1 : 0);
  return side->depth() > expected;
}

void AppShellState::placeSoon() {
  if (placeQueued_) return;
  placeQueued_ = true;
  afterFrame([this] {
    placeQueued_ = false;
    placeLook();
  });
}

void AppShellState::placeLook() {
  history_.setOver(somethingOver());
  NavPlace here = place();
  if (lastPlace_ && lastPlace_->same(here)) {
    lastPlace_ = here;
    if (restoring_) {
      restoring_ = false;
      history_.replaceCurrent(here);
    } else {
      history_.visit(here);
    }
    return;
  }
  lastPlace_ = here;
  placeSoon();
}

bool AppShellState::back() {
  if (history_.over()) {
    ui::NavigatorState* holder = paneRoute_ && !paneRoute_->isCurrent() ? paneNavigator() : sideNavigator();
    if (holder) holder->maybePop();
    placeSoon();
    return true;
  }
  return step(-1);
}

bool AppShellState::forward() {
  if (history_.over()) return false;
  return step(1);
}

bool AppShellState::step(int direction) {
  if (!restoring_ && lastPlace_) history_.visit(place());
  // Circles are the only places that can disappear; until they exist every entry can be rebuilt.
  std::optional<NavPlace> target = history_.move(direction);
  if (!target) return false;
  goTo(*target);
  return true;
}

void AppShellState::goTo(const NavPlace& target) {
  restoring_ = true;
  if (target.side != "settings" && settingsRoute_) closeSettings();
  if (target.side == "archive") {
    go("archive");
  } else if (target.side == "settings") {
    settingsList();
  } else {
    home();
  }
  if (!target.page) {
    close();
  } else {
    show(target.page, {target.section, target.showing, target.thread});
  }
  placeSoon();
}

// ---- keys ----

bool AppShellState::handleKey(const ui::KeyEvent& event) {
  if (!mounted() || switcherOpen_) return false;
  if (event.type != ui::KeyType::down) return false;
  std::optional<KeyCommand> command = Keys::instance().commandFor(event, typing(root()));
  if (!command) return false;
  const std::set<std::string> present = shellPages().present();
  switch (*command) {
    // Calls have no live call in this app yet: their keys pass through.
    case KeyCommand::pushToTalk:
    case KeyCommand::toggleMute:
    case KeyCommand::toggleDeafen:
    case KeyCommand::leaveCall:
    case KeyCommand::miniWindow:
    case KeyCommand::voice:
    case KeyCommand::plugins:
      return false;
    case KeyCommand::newChat:
      if (!present.count("new")) return false;
      go("new");
      return true;
    case KeyCommand::search:
    case KeyCommand::messages:
      go("messages");
      return true;
    case KeyCommand::contacts:
      if (!present.count("contacts")) return false;
      go("contacts");
      return true;
    case KeyCommand::archive:
      if (!present.count("archive")) return false;
      go("archive");
      return true;
    case KeyCommand::settings:
      if (!present.count("settings")) return false;
      settings();
      return true;
    case KeyCommand::shortcuts:
      if (!present.count("shortcuts")) return false;
      settings("shortcuts");
      return true;
    case KeyCommand::closePage:
      if (settingsRoute_)
        closeSettings();
      else
        close();
      return true;
    case KeyCommand::toggleSidebar:
      return toggleSide();
    case KeyCommand::back:
      return back();
    case KeyCommand::forward:
      return forward();
    case KeyCommand::quickSwitch:
      quickSwitch();
      return true;
    case KeyCommand::nextChat:
      return stepConversation(1);
    case KeyCommand::previousChat:
      return stepConversation(-1);
    case KeyCommand::markRead:
      if (!mainConversationList()) return false;
      mainConversationList()->markTabRead();
      return true;
    // Formatting belongs to the focused composer, which handles its own keys.
    default:
      return false;
  }
}

void AppShellState::quickSwitch() {
  setState([&] { switcherOpen_ = true; });
}

bool AppShellState::stepConversation(int stepBy) {
  ConversationList* list = mainConversationList();
  if (!list) return false;
  std::vector<std::int64_t> order = list->order();
  if (order.empty()) return false;
  int here = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    if (paneThread_ == order[i]) here = static_cast<int>(i);
  }
  int next = Keys::stepTo(static_cast<int>(order.size()), here, stepBy);
  if (next != here) list->open(order[next]);
  return true;
}

std::vector<vendrel::CommandDescriptor> AppShellState::switchEntries() const {
  std::vector<SwitchConversation> conversations;
  if (ConversationList* list = mainConversationList()) conversations = list->every();
  return switchCommands(conversations, shellPages().present());
}

void AppShellState::runSwitch(const std::string& id) {
  std::optional<SwitchTarget> target = readSwitch(id);
  if (!target) return;
  if (target->thread) {
    ConversationList* list = mainConversationList();
    if (!list) return;
    for (const SwitchConversation& c : list->every()) {
      if (c.thread == *target->thread) return list->open(c.thread);
    }
    return;
  }
  if (target->place == "settings") return settings();
  if (target->place == "shortcuts") return settings("shortcuts");
  go(target->place);
}

// ---- build ----

ui::Child AppShellState::navigation(ui::BuildContext& context, bool rail) {
  AppState* app = AppState::maybeOf(context);
  (void)app;
  NavFacts facts;
  facts.present = shellPages().present();
  facts.unread = static_cast<int>(unreadCount.value());
  facts.archiveBadge = static_cast<int>(archivedUnread.value());
  facts.requests = shellPages().requests ? shellPages().requests() : 0;
  std::vector<NavItem> dock = appDock(facts);
  NavMenu menu = [this](ui::BuildContext&, const std::string& id) -> ui::Children {
    if (id == "archive") return archiveRows();
    return {};
  };
  std::string active = activeRing();
  auto onGo = [this](const std::string& id) { dockGo(id); };
  if (rail) {
    NavItem home =
        *std::find_if(dock.begin(), dock.end(), [](const NavItem& item) { return item.id == "messages"; });
    auto railed =
        std::make_shared<NavRail>(home, railFoot(dock), active == "archive" ? "messages" : active, onGo);
    railed->menu = menu;
    return railed;
  }
  auto pill = std::make_shared<NavPill>(dock, active, onGo);
  pill->menu = menu;
  return pill;
}

ui::Child AppShellState::build(ui::BuildContext& context) {
  const ShellInk ink = ShellInk::of(context);
  const ui::MediaData& media = ui::MediaData::of(context);
  AppState* app = AppState::maybeOf(context);
  if (app && !listWidthLoaded_) {
    listWidth_ = PaneWidth::of(*app, "list");
    listWidthLoaded_ = true;
  }
  const bool rail = app ? navStyleOf(*app) == NavStyle::rail : true;

  ShellLayoutInput in;
  in.width = media.size.width;
  in.height = media.size.height;
  in.rail = rail;
  in.railWidth = NavRail::width(ink);
  in.safeLeft = media.padding.left;
  in.bevel = ink.bevel;
  in.listWidth = listWidth_;
  in.membersDefault = ink.rem(17);
  in.space6 = ink.space(6);
  in.pageShown = paneRoute_ != nullptr;
  in.sideHiddenAsked = sideHidden_;
  in.asideAsked = aside_ && asideRoute_ == paneRoute_;
  const ShellLayout layout = layOutShell(in);
  wide_ = layout.wide;
  roomy_ = layout.roomy;
  const double height = media.size.height;
  const bool covered = !layout.wide && paneRoute_ != nullptr;

  ui::Children layers;
  if (rail) {
    layers.push_back(ui::keyed("shell-rail", placed(std::make_shared<vendrel::VendrelScope>(
                                                        vendrel::Classes{"app-side", "app-rail"},
                                                        vendrel::Attrs{}, navigation(context, true)),
                                                    0.0, 0.0, layout.rail, height)));
    layers.push_back(ui::keyed("shell-rail-rule", placed(rule(ink.railRule), layout.rail, 0.0, 1.0, height)));
  }
  const double sideLeft = layout.rail + (rail ? 1 : 0);
  const double sideWidth = std::max(0.0, layout.side - (rail ? 1 : 0));
  layers.push_back(
      ui::keyed("shell-side", placed(std::make_shared<ui::Offstage>(covered || layout.sideHidden,
                                                                    sideBand(context, sideWidth, height)),
                                     sideLeft, 0.0, sideWidth, height)));
  if (layout.wide && !ink.bevel && !layout.sideHidden) {
    layers.push_back(
        ui::keyed("shell-rule", placed(rule(ink.rule), layout.rail + layout.side, 0.0, 1.0, height)));
  }
  const bool endInline = layout.asideInline;
  const double paneWidth =
      layout.wide ? layout.paneArea - (endInline ? layout.end + 1 : 0) : media.size.width;
  auto paneNavigator = ui::keyed(paneKey_, std::make_shared<ui::Navigator>(paneBase_));
  ui::Child pane = sized(context, paneWidth, height, paneNavigator);
  pane = std::make_shared<ui::IgnorePointer>(!layout.wide && paneRoute_ == nullptr, pane);
  layers.push_back(ui::keyed("shell-pane", placed(pane, layout.paneStart, 0.0, paneWidth, height)));
  if (layout.asideVisible && aside_) {
    const double asideLeft = media.size.width - layout.end;
    if (endInline) layers.push_back(placed(rule(ink.rule), asideLeft - 1, 0.0, 1.0, height));
    std::string id = aside_->id;
    auto closeIt = [this, id] { closeAside(id); };
    ui::Child built = keyedPage("aside-" + id, aside_->builder(context, closeIt));
    layers.push_back(ui::keyed("shell-aside", placed(sized(context, layout.end, height,
                                                           std::make_shared<ui::ColoredBox>(ink.bg, built)),
                                                     asideLeft, 0.0, layout.end, height)));
  }
  if (layout.wide && !layout.sideHidden) {
    const double handle = SplitHandle::widthOf(context);
    const double at = layout.rail + layout.side + (ink.bevel ? 0 : 0.5);
    auto split = std::make_shared<SplitHandle>(
        [this, right = layout.right](double distance) {
          setState([&] { listWidth_ = sideWidthAt(sideWidthAt(listWidth_, right) + distance, right); });
        },
        [this] {
          if (AppState* state = AppState::maybeOf(this->context()))
            PaneWidth::keep(*state, "list", listWidth_);
        },
        [this] {
          setState([&] { listWidth_.reset(); });
          if (AppState* state = AppState::maybeOf(this->context()))
            PaneWidth::keep(*state, "list", std::nullopt);
        },
        "Resize the list");
    layers.push_back(ui::keyed("shell-split", placed(split, at - handle / 2, 0.0, handle, height)));
  }
  if (switcherOpen_) {
    auto switcher = std::make_shared<QuickSwitcher>(
        switchEntries(), [this](const std::string& id) { runSwitch(id); },
        [this] {
          if (mounted()) setState([&] { switcherOpen_ = false; });
        });
    layers.push_back(ui::keyed("quick-switcher", ui::Positioned::fill(switcher)));
  }
  auto stack = std::make_shared<ui::Stack>(layers);
  stack->fit = ui::StackFit::expand;

  auto listener = std::make_shared<ui::Listener>(std::make_shared<ui::ColoredBox>(ink.bg, stack));
  listener->behavior = ui::HitBehavior::translucent;
  listener->onDown = [this](const ui::PointerEvent& event) {
    RightClick::pressed(event, root().scheduler().now());
    if (event.kind != ui::PointerKind::mouse) return;
    if (event.buttons & kBackButton)
      back();
    else if (event.buttons & kForwardButton)
      forward();
  };
  afterFrame([this, canToggle = layout.canToggle, hidden = layout.sideHidden] {
    history_.sideIs(canToggle, hidden);
  });
  return std::make_shared<ShellScope>(this, layout.wide, rail, paneThread_, paneShowing_, asideOpen(),
                                      listener);
}

ui::Child AppShellState::sideBand(ui::BuildContext& context, double width, double height) {
  const ShellInk ink = ShellInk::of(context);
  const ui::MediaData& media = ui::MediaData::of(context);
  AppState* app = AppState::maybeOf(context);
  const bool rail = app ? navStyleOf(*app) == NavStyle::rail : true;
  auto sideNavigator = ui::keyed(sideKey_, std::make_shared<ui::Navigator>(sideHome_));
  ui::Children layers{ui::Positioned::fill(sideNavigator)};
  if (!rail) {
    // On the desktop the pill stands at 0.8 of its size; it shrinks about its foot's centre.
    const double scale = 0.8;
    const double box = NavPill::clearance(ink) - NavPill::inset(ink);
    auto pill = std::make_shared<ui::Transform>(ui::Matrix::scaling(scale, scale), navigation(context, false),
                                                ui::Alignment{0, 1});
    layers.push_back(ui::keyed("pill-scale", placed(pill, 0.0, std::nullopt, width, box + NavPill::inset(ink),
                                                    std::nullopt, media.padding.bottom)));
  }
  auto stack = std::make_shared<ui::Stack>(layers);
  stack->fit = ui::StackFit::expand;
  return std::make_shared<vendrel::VendrelScope>(vendrel::Classes{"app-side"}, vendrel::Attrs{},
                                                 sized(context, width, height, stack));
}

}  // namespace core
