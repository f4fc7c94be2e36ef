#include "app/doviridaz/ui/conversations/conversations_screen.h"

#include <iostream>
#include <unordered_map>

#include "app/core/shell/dialup_colors.h"
#include "app/core/state/ink_overrides.h"
#include "app/doviridaz/ui/conversations/conversation_list_model.h"
#include "app/doviridaz/ui/conversations/conversation_row.h"
#include "app/doviridaz/ui/conversations/dialup_pieces.h"
#include "app/doviridaz/ui/conversations/list_notices.h"
#include "app/doviridaz/ui/conversations/quick_row.h"
#include "app/doviridaz/ui/conversations/refreshable_list.h"
#include "app/doviridaz/ui/conversations/space_rows.h"
#include "app/doviridaz/ui/conversations/swipe_actions.h"
#include "app/doviridaz/ui/parts/token_text.h"
#include "app/settings/kit/app_colors.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/lazy_list.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_search_field.h"
#include "vendrel/src/components/vendrel_segmented_control.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

ConversationListModel* gLive = nullptr;

// A plain text button of the page's bars and rows.
ui::Child textButton(const vendrel::Tokens& tokens, const std::string& label, std::function<void()> action,
                     ui::Key key, vendrel::Color color, std::optional<std::string> spoken = std::nullopt) {
  auto style = tokenText(tokens, tokens.fontSize("sm"), "semibold", color);
  const double pad = tokens.space(2);
  auto hover = vendrel::toUi(tokens.color("app-paper-3"));
  auto button = make<vendrel::VendrelPressable>(
      [label, style, pad, hover](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        ui::BoxDecoration box;
        if (press.hovered || press.pressed) box.fill = ui::Brush(hover);
        box.radius = ui::Radius::all(6);
        return make<ui::DecoratedBox>(
            box, make<ui::Padding>(ui::EdgeInsets::symmetric(pad, pad / 2), make<ui::Text>(label, style)));
      });
  button->onTap = std::move(action);
  button->semanticLabel = spoken.value_or(label);
  button->key = std::move(key);
  return button;
}

class ConversationsScreenState : public ui::State<ConversationsScreen> {
 public:
  void initState() override {
    const auto& c = component();
    model_ = std::make_unique<ConversationListModel>(*c.sms, c.archived, *c.neighbours,
                                                     base::Clock::current(), c.selectAll);
    auto alive = life();
    model_->onChange = [this, alive] {
      if (!alive.expired()) setState();
    };
    model_->onToast = [this, alive](ListToast toast) {
      if (alive.expired()) return;
      toasts_.push_back(std::move(toast));
      setState();
    };
    if (!c.archived) gLive = model_.get();
    model_->load();
    if (!c.archived && c.state) model_->readArriving();
  }

  void dispose() override {
    if (gLive == model_.get()) gLive = nullptr;
    model_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const auto& c = component();
    const auto& rows = model_->arrange();
    const double side = tokens.space(4);

    const bool dialup = core::isBevelChrome(tokens);
    ui::Children page;
    page.push_back(
        make<ui::Padding>(ui::EdgeInsets{side, tokens.space(3), side, tokens.space(2)}, titleBar(tokens)));
    auto search = make<vendrel::VendrelSearchField>();
    search->placeholder = c.archived ? "Search archived" : "Search messages";
    search->onChanged = [this](const std::string& text) { model_->setQuery(text); };
    search->key = ui::Key("list-search");
    ui::Child searchRow = search;
    if (dialup) searchRow = sunkenPanel(tokens, search, 2);
    page.push_back(make<ui::Padding>(
        ui::EdgeInsets{tokens.space(2), dialup ? tokens.space(2) : 0, tokens.space(2), tokens.space(2)},
        searchRow));
    // The dial-up look keeps the quick rows and the tabs on the chrome, above the sunken list.
    if (dialup && !c.archived && !model_->selecting()) {
      page.push_back(make<ui::Padding>(ui::EdgeInsets{tokens.space(2), 0, tokens.space(2), tokens.space(1)},
                                       quickRows(tokens, rows, true)));
      if (auto strip = tabStrip(tokens)) page.push_back(strip);
    }

    ui::Child body;
    if (!model_->loaded()) {
      body = make<ui::Center>(
          make<ui::Text>("Loading your conversations…",
                         tokenText(tokens, tokens.fontSize("sm"), "regular", tokens.color("app-ink-3"))));
    } else if (rows.empty()) {
      body = emptyState(tokens);
    } else {
      body = listOf(tokens, rows);
    }
    // In the dial-up look the list sits in a sunken panel on the chrome.
    if (dialup)
      body = make<ui::Padding>(ui::EdgeInsets{tokens.space(1), 0, tokens.space(1), tokens.space(1)},
                               sunkenPanel(tokens, body, 2));
    page.push_back(make<ui::Expanded>(body));
    if (!toasts_.empty()) page.push_back(toastBar(tokens));
    auto column = make<ui::Column>(page);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    const auto ground =
        dialup ? core::DialupColors::of(tokens).chrome : vendrel::toUi(tokens.color("app-paper"));
    auto paged = make<ui::ColoredBox>(ground, column);
    if (!sheet_) return paged;
    auto stack = make<ui::Stack>(ui::Children{paged, sheetOf(tokens, *sheet_)});
    stack->fit = ui::StackFit::expand;
    return stack;
  }

 private:
  void ask(ChoiceSheet sheet) {
    sheet_ = std::move(sheet);
    setState();
  }

  // The choices over a scrim; a tap on the scrim closes them, a choice closes them and then runs.
  ui::Child sheetOf(const vendrel::Tokens& tokens, const ChoiceSheet& sheet) {
    const auto shade = vendrel::toUi(settings::AppColors::sheetScrim(tokens));
    auto scrim =
        make<vendrel::VendrelPressable>([shade](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
          return make<ui::ColoredBox>(shade);
        });
    scrim->onTap = [this] {
      sheet_.reset();
      setState();
    };
    scrim->semanticLabel = "Close";
    scrim->key = ui::Key("sheet-scrim");
    const auto ink = tokens.color("app-ink");
    const auto danger = settings::AppColors::danger(tokens);
    ui::Children lines;
    auto title = make<ui::Text>(
        sheet.title, tokenText(tokens, tokens.fontSize("sm"), "semibold", tokens.color("app-ink-3")));
    lines.push_back(make<ui::Padding>(ui::EdgeInsets::all(tokens.space(3)), title));
    for (const auto& choice : sheet.choices) {
      auto action = choice.action;
      lines.push_back(textButton(
          tokens, choice.label,
          [this, action] {
            sheet_.reset();
            setState();
            if (action) action();
          },
          ui::Key("choice-" + choice.label), choice.destructive ? danger : ink));
    }
    auto column = make<ui::Column>(lines);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    ui::BoxDecoration card;
    card.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-2")));
    card.radius = ui::Radius{tokens.lenOf("1rem"), tokens.lenOf("1rem"), 0, 0};
    auto panel =
        make<ui::DecoratedBox>(card, make<ui::Padding>(ui::EdgeInsets::all(tokens.space(2)), column));
    auto bottom = make<ui::Positioned>(panel);
    bottom->left = 0.0;
    bottom->right = 0.0;
    bottom->bottom = 0.0;
    return make<ui::Stack>(ui::Children{ui::Positioned::fill(scrim), bottom});
  }

  // The selection's actions; deleting asks first and is missing when the facade cannot delete threads.
  ui::Children selectionActions(const vendrel::Tokens& tokens) {
    const auto ink = tokens.color("app-ink");
    const bool archive = component().archived;
    ui::Children out{
        textButton(
            tokens, "Select all", [this] { model_->selectAllShown(); }, ui::Key("selection-all"), ink),
        textButton(
            tokens, archive ? "Unarchive" : "Archive", [this] { model_->archiveSelected(); },
            ui::Key("selection-archive"), ink)};
    if (component().sms->can("deleteThreads"))
      out.push_back(textButton(
          tokens, "Delete", [this] { ask(model_->deleteSelectedQuestion()); }, ui::Key("selection-delete"),
          settings::AppColors::danger(tokens)));
    return out;
  }

  ui::Child titleBar(const vendrel::Tokens& tokens) {
    const auto ink = tokens.color("app-ink");
    const bool dialup = core::isBevelChrome(tokens);
    const std::string title = component().archived ? "Archived" : dialup ? "Chat List" : "Messages";
    auto stop = textButton(
        tokens, "Stop selecting", [this] { model_->clearSelection(); }, ui::Key("stop-selecting"), ink);
    if (model_->selecting() && dialup) {
      // The dial-up title bar keeps its title and tells the count on its status line.
      auto status =
          make<ui::Text>(std::to_string(model_->selected().size()) + " selected",
                         tokenText(tokens, tokens.fontSize("sm"), "regular", tokens.color("app-ink-2")));
      status->key = ui::Key("list-status-line");
      ui::SemanticsProperties live;
      live.liveRegion = ui::LiveRegion::polite;
      live.label = std::to_string(model_->selected().size()) + " selected";
      auto heading = make<ui::Column>(
          ui::Children{make<ui::Text>(title, tokenText(tokens, tokens.fontSize("xl"), "bold", ink)),
                       make<ui::Semantics>(live, make<ui::ExcludeSemantics>(status))});
      heading->crossAxisAlignment = ui::CrossAxisAlignment::start;
      heading->mainAxisSize = ui::MainAxisSize::min;
      ui::Children bar{make<ui::Expanded>(heading), stop};
      for (auto& action : selectionActions(tokens))
        bar.push_back(action);
      return make<ui::Row>(bar);
    }
    if (model_->selecting()) {
      auto count = make<ui::Text>(std::to_string(model_->selected().size()) + " selected",
                                  tokenText(tokens, tokens.fontSize("lg"), "semibold", ink));
      count->options.maxLines = 1;
      count->options.ellipsis = true;
      ui::Children bar{stop, make<ui::SizedBox>(tokens.space(2), std::nullopt), make<ui::Expanded>(count)};
      for (auto& action : selectionActions(tokens))
        bar.push_back(action);
      return make<ui::Row>(bar);
    }
    return make<ui::Text>(title, tokenText(tokens, tokens.fontSize("xl"), "bold", ink));
  }

  ui::Child emptyState(const vendrel::Tokens& tokens) {
    const bool searching = !model_->query().empty();
    std::string title;
    std::string text;
    if (model_->error()) {
      title = "Couldn't read your messages";
      text = "Android didn't hand them over: " + *model_->error() +
             "\nNothing has been deleted. They are still in Android's store.";
    } else if (searching) {
      title = "Nothing found";
    } else if (component().archived) {
      title = "Nothing archived";
      text = "Conversations you archive wait here.";
    } else {
      title = "No conversations yet";
      text = "Start one with the new message button at the top.";
    }
    ui::Children parts{
        make<ui::Text>(title, tokenText(tokens, tokens.fontSize("lg"), "semibold", tokens.color("app-ink")))};
    if (!text.empty()) {
      auto body = make<ui::Text>(
          text, tokenText(tokens, tokens.fontSize("sm"), "regular", tokens.color("app-ink-2")));
      body->options.align = ui::TextAlign::center;
      parts.push_back(make<ui::SizedBox>(std::nullopt, tokens.space(2)));
      parts.push_back(body);
    }
    if (model_->error())
      parts.push_back(textButton(
          tokens, "Try again", [this] { model_->load(); }, ui::Key("try-again"), tokens.color("app-ink")));
    auto column = make<ui::Column>(parts);
    column->mainAxisSize = ui::MainAxisSize::min;
    return make<ui::Padding>(ui::EdgeInsets{tokens.space(4), tokens.space(10), tokens.space(4), 0},
                             make<ui::Align>(ui::Alignment{0, -1}, column));
  }

  // Reuses a row's built view while its record and selection are what they were.
  ui::Child rowView(const ConversationRef& conversation) {
    const bool selecting = model_->selecting();
    const bool selected = selecting && model_->isSelected(conversation->id);
    auto& cached = rows_[conversation->id];
    if (cached.view && cached.selecting == selecting && cached.selected == selected &&
        (cached.record == conversation || *cached.record == *conversation))
      return cached.view;
    auto row = make<ConversationRow>(*conversation);
    row->now =
        component().today.value_or(core::Moment{std::chrono::milliseconds(base::Clock::current().epochMs())});
    row->selecting = selecting;
    row->selected = selected;
    const auto id = conversation->id;
    const auto record = conversation;
    row->onTap = [this, id, record] {
      if (model_->selecting()) {
        model_->toggle(id);
        return;
      }
      model_->readHere(record);
      if (component().open) component().open(*record);
    };
    row->onLongPress = [this, id, record] {
      if (model_->selecting())
        model_->toggle(id);
      else
        ask(model_->menuOf(*record, [this](ChoiceSheet next) { ask(std::move(next)); }));
    };
    row->key = ui::Key(threadKey(id));
    auto swipe =
        make<SwipeActions>(row,
                           SwipeAction{record->archived ? "Unarchive" : "Archive",
                                       record->archived ? "archive-restore" : "archive",
                                       [this, record] { model_->archive(*record); }},
                           SwipeAction{record->pinned ? "Unpin" : "Pin", record->pinned ? "pin-off" : "pin",
                                       [this, record] { model_->pin(*record); }},
                           [this, record] {
                             model_->confirmDelete(*record, true, component().state,
                                                   [this](ChoiceSheet next) { ask(std::move(next)); });
                           });
    // Swiping is off while selecting: rows toggle instead.
    swipe->enabled = !selecting;
    const auto& tokens = vendrel::VendrelTheme::of(context());
    // The swipe frame: flush and square in the dial-up look, else the card row's inset and corners.
    if (!core::isBevelChrome(tokens)) {
      swipe->inset = ui::EdgeInsets::symmetric(tokens.space(2), tokens.lenOf("0.1875rem"));
      swipe->radius = tokens.lenOf("1rem");
    }
    swipe->key = ui::Key("swipe-" + std::to_string(id));
    cached = {record, selecting, selected, swipe};
    return swipe;
  }

  // A space or an outside chat, drawn as a conversation row over its placeholder conversation.
  ui::Child outsideRow(const ListRow& row) {
    auto& neighbours = *component().neighbours;
    const auto now =
        component().today.value_or(core::Moment{std::chrono::milliseconds(base::Clock::current().epochMs())});
    if (auto* chat = std::get_if<InboxChat>(&row)) {
      auto view = make<ConversationRow>(inboxPlaceholder(*chat));
      view->now = now;
      if (chat->unread > 0) view->unreadCount = chat->unread;
      const InboxChat record = *chat;
      view->onTap = [this, record] {
        model_->readHere(record);
        component().neighbours->openInboxChat(record);
      };
      view->onLongPress = view->onTap;
      view->key = ui::Key(rowKey(row));
      return view;
    }
    const auto& space = std::get<VoiceChannel>(row);
    auto view = make<ConversationRow>(spacePlaceholder(space, neighbours));
    view->now = now;
    if (int unread = neighbours.voiceUnread(space); unread > 0) view->unreadCount = unread;
    if (int present = neighbours.inCall(space); present > 0) view->inVoice = present;
    view->mentioned = neighbours.mentionsIn(space);
    const VoiceChannel record = space;
    view->onTap = [this, record] {
      model_->readHere(record);
      component().neighbours->openSpace(record);
    };
    view->key = ui::Key("space-row-" + space.room);
    return view;
  }

  // The short rows above the list: plugin actions (not in the dial-up look), "Mark all read" with the
  // unread entries of the tab, the user's files, feedback, and the note of a plugin in development.
  ui::Child quickRows(const vendrel::Tokens& tokens, const std::vector<ListRow>& rows, bool dialup) {
    (void)tokens;
    int unread = 0;
    for (const auto& row : rows)
      unread += isUnreadRow(row) ? 1 : 0;
    const auto& c = component();
    ui::Children lines;
    auto add = [&lines](std::string icon, std::string label, std::function<void()> tap, int count,
                        ui::Key key) {
      lines.push_back(ui::keyed(std::move(key),
                                make<QuickRow>(std::move(icon), std::move(label), std::move(tap), count)));
    };
    if (!dialup)
      for (const auto& action : c.neighbours->headerActions(model_->tab()))
        add(action.icon, action.label, action.action, 0, ui::Key("quick-" + action.label));
    add("check-check", "Mark all read",
        unread >= 1 ? std::function<void()>([this] { model_->markAllRead(); }) : nullptr, unread,
        ui::Key("quick-mark-read"));
    if (c.openMyFiles) add("hard-drive", "My files", c.openMyFiles, 0, ui::Key("my-files"));
    if (c.shareFeedback)
      add("message-square-warning", "Share feedback", c.shareFeedback, 0, ui::Key("share-feedback"));
    if (c.neighbours->devPluginOn()) {
      auto* neighbours = c.neighbours;
      add(
          "flask-conical", "A plugin in development is on · Settings › Developer",
          [neighbours] { neighbours->openDevPlugins(); }, 0, ui::Key("dev-plugins-on"));
    }
    auto column = make<ui::Column>(lines);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

  // The tabs: a segmented control of "Messages" and the tabs the neighbouring services give.
  ui::Child tabStrip(const vendrel::Tokens& tokens) {
    auto tabs = model_->tabStrip();
    if (tabs.empty()) return nullptr;
    std::vector<vendrel::VendrelSegmentedOption> options;
    const auto ink = tokens.color("app-ink");
    for (const auto& tab : tabs) {
      std::string text = tab.label + (tab.count > 0 ? " " + std::to_string(tab.count) : "");
      auto label = make<ui::Padding>(
          ui::EdgeInsets{}, make<ui::Text>(text, tokenText(tokens, tokens.fontSize("sm"), "medium", ink)));
      label->key = ui::Key("tab-" + (tab.id.empty() ? std::string("messages") : tab.id));
      options.push_back({tab.id, label});
    }
    auto strip = make<vendrel::VendrelSegmentedControl>(
        options, model_->tab().value_or(""),
        [this](const std::string& id) { model_->setTab(id.empty() ? TabId{} : TabId{id}); });
    strip->label = "Which conversations";
    strip->key = ui::Key("list-tabs");
    return make<ui::Padding>(
        ui::EdgeInsets{tokens.space(2), tokens.space(1), tokens.space(2), tokens.space(1)}, strip);
  }

  ui::Child noticeCard(const vendrel::Tokens& tokens, const ListNotice& notice) {
    const auto ink = tokens.color("app-ink");
    const auto ink2 = tokens.color("app-ink-2");
    const double small = tokens.fontSize("sm");
    ui::Children texts;
    if (notice.title)
      texts.push_back(make<ui::Text>(*notice.title, tokenText(tokens, small, "semibold", ink)));
    auto body = tokenText(tokens, small, "regular", ink2);
    body.height = 1.4;
    texts.push_back(make<ui::Text>(notice.body, body));
    std::function<void()> follow;
    if (notice.kind == NoticeKind::rcs) follow = component().openTextSettings;
    if (notice.kind == NoticeKind::words) follow = component().showRecoveryWords;
    if (notice.link && follow) {
      auto linkStyle = tokenText(tokens, small, "semibold", ink);
      linkStyle.underline = true;
      const std::string label = *notice.link;
      auto link =
          make<vendrel::VendrelPressable>([label, linkStyle](ui::BuildContext&, const vendrel::PressState&) {
            return make<ui::Text>(label, linkStyle);
          });
      link->onTap = follow;
      link->semanticLabel = notice.linkLabel;
      link->key = ui::Key(notice.key + "-link");
      texts.push_back(make<ui::Align>(ui::Alignment{-1, 0}, link));
    }
    auto column = make<ui::Column>(texts);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    column->spacing = 4;
    const std::string key = noticeKey(notice.kind);
    auto dismiss = textButton(
        tokens, "×",
        [this, key] {
          component().state->set(key, "off");
          setState();
        },
        ui::Key(notice.key + "-dismiss"), tokens.color("app-ink-3"), "Dismiss");
    const auto* found = corvel_icons::findLucideIcon(notice.icon);
    ui::Child icon = make<ui::SizedBox>(18.0, 18.0);
    if (found) {
      auto drawn = make<vendrel::AppIcon>(*found, 18);
      drawn->color = notice.kind == NoticeKind::rcs ? settings::AppColors::warn(tokens) : ink2;
      drawn->filled = true;
      icon = drawn;
    }
    auto content = make<ui::Row>(ui::Children{icon, make<ui::SizedBox>(tokens.space(3), std::nullopt),
                                              make<ui::Expanded>(column), dismiss});
    content->crossAxisAlignment = ui::CrossAxisAlignment::start;
    ui::BoxDecoration panel;
    panel.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-2")));
    panel.radius = ui::Radius::all(tokens.radius("lg"));
    panel.borderColor = vendrel::toUi(tokens.color("app-rule"));
    panel.borderWidth = tokens.len("vendrel-hairline");
    auto card =
        make<ui::DecoratedBox>(panel, make<ui::Padding>(ui::EdgeInsets::all(tokens.space(3)), content));
    card->key = ui::Key(notice.key);
    return make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(2), tokens.lenOf("0.1875rem")), card);
  }

  ui::Child archivedRow(const vendrel::Tokens& tokens) {
    const auto ink = tokens.color("app-ink");
    auto label = make<ui::Text>("Archived", tokenText(tokens, tokens.fontSize("md"), "semibold", ink));
    label->key = ui::Key("archived-row-label");
    auto count =
        make<ui::Text>(std::to_string(model_->archivedCount()),
                       tokenText(tokens, tokens.fontSize("sm"), "regular", tokens.color("app-ink-3")));
    count->key = ui::Key("archived-row-count");
    auto content = make<ui::Row>(ui::Children{make<ui::Expanded>(label), count});
    const double pad = tokens.space(3);
    auto row = make<vendrel::VendrelPressable>([content, pad](ui::BuildContext&, const vendrel::PressState&) {
      return make<ui::Padding>(ui::EdgeInsets::symmetric(pad, pad), content);
    });
    row->onTap = component().showArchive;
    row->semanticLabel = "Archived, " + std::to_string(model_->archivedCount());
    row->key = ui::Key("archived-row");
    return make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(2), 0), row);
  }

  ui::Child listOf(const vendrel::Tokens& tokens, const std::vector<ListRow>& rows) {
    std::vector<ui::Sliver> slivers;
    if (!component().archived && !model_->selecting() && !core::isBevelChrome(tokens)) {
      slivers.push_back(ui::Sliver::box(
          make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(2), 0), quickRows(tokens, rows, false))));
      if (auto strip = tabStrip(tokens)) slivers.push_back(ui::Sliver::box(strip));
    }
    if (component().state) {
      NoticeFacts facts;
      facts.archived = component().archived;
      facts.searching = !model_->query().empty();
      facts.selecting = model_->selecting();
      facts.otherTab = model_->tab().has_value();
      facts.hasRows = !rows.empty();
      facts.arriving = model_->arriving();
      facts.bridgedTexts = model_->bridgedTexts();
      for (const auto& notice : noticesFor(facts, *component().state))
        slivers.push_back(ui::Sliver::box(noticeCard(tokens, notice)));
    }
    // The builder reads the rows of this build; the next build hands the list new ones.
    auto shared = std::make_shared<std::vector<ListRow>>(rows);
    slivers.push_back(
        ui::Sliver::list(static_cast<int>(shared->size()), [this, shared](int index) -> ui::Child {
          const auto& row = (*shared)[static_cast<std::size_t>(index)];
          if (auto* c = std::get_if<ConversationRef>(&row)) return rowView(*c);
          return outsideRow(row);
        }));
    if (!component().archived && !model_->selecting() && model_->archivedCount() > 0)
      slivers.push_back(ui::Sliver::box(archivedRow(tokens)));
    slivers.push_back(ui::Sliver::box(make<ui::SizedBox>(std::nullopt, tokens.space(6))));
    auto list = make<ui::LazyList>(controller_, std::move(slivers));
    list->key = ui::Key("conversation-list");
    // Rows the user just read keep their places while the pointer works on the list.
    auto watched = make<ui::Listener>(list);
    watched->onDown = [this](const ui::PointerEvent&) { model_->hold().down(); };
    watched->onUp = [this](const ui::PointerEvent&) { model_->hold().up(); };
    watched->onCancel = [this](const ui::PointerEvent&) { model_->hold().up(); };
    watched->onHover = [this](const ui::PointerEvent&) { model_->hold().touch(); };
    watched->onScroll = [this](const ui::PointerEvent&) {
      model_->hold().touch();
      return false;
    };
    // Pulling the list down past its top reloads it.
    return make<RefreshableList>(controller_, watched, [this] { model_->load(); });
  }

  ui::Child toastBar(const vendrel::Tokens& tokens) {
    const auto& toast = toasts_.back();
    const auto paper = tokens.color("app-paper");
    auto text =
        make<ui::Text>(toast.text, tokenText(tokens, tokens.fontSize("sm"), "medium",
                                             toast.danger ? settings::AppColors::danger(tokens) : paper));
    text->key = ui::Key("list-toast");
    ui::Children parts{make<ui::Expanded>(text)};
    if (toast.undo) {
      auto undo = toast.undo;
      parts.push_back(textButton(
          tokens, "Undo",
          [this, undo] {
            toasts_.clear();
            undo();
            setState();
          },
          ui::Key("toast-undo"), paper));
    }
    ui::BoxDecoration box;
    box.fill = ui::Brush(vendrel::toUi(tokens.color("app-ink")));
    box.radius = ui::Radius::all(tokens.lenOf("0.75rem"));
    return make<ui::Padding>(
        ui::EdgeInsets::all(tokens.space(3)),
        make<ui::DecoratedBox>(
            box, make<ui::Padding>(ui::EdgeInsets::all(tokens.space(3)), make<ui::Row>(parts))));
  }

  struct Built {
    ConversationRef record;
    bool selecting = false;
    bool selected = false;
    ui::Child view;
  };
  std::unique_ptr<ConversationListModel> model_;
  ui::ListController controller_;
  std::unordered_map<std::int64_t, Built> rows_;
  std::vector<ListToast> toasts_;
  std::optional<ChoiceSheet> sheet_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ConversationsScreen::createState() const {
  return std::make_unique<ConversationsScreenState>();
}

ConversationListModel* ConversationsScreen::live() {
  return gLive;
}

}  // namespace doviridaz
