#include "app/doviridaz/ui/thread/thread_screen.h"

#include <chrono>
#include <map>

#include "app/core/shell/app_shell.h"
#include "app/core/shell/icon_tap.h"
#include "app/core/shell/page_push.h"
#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/show_choices.h"
#include "app/core/shell/when_texts.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/app_state.h"
#include "app/core/words/translated.h"
#include "app/doviridaz/friends/friends.h"
#include "app/doviridaz/message/corrections.h"
#include "app/doviridaz/scheduled/scheduled.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_hooks.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_screen.h"
#include "app/doviridaz/ui/composer/app_composer_state.h"
#include "app/doviridaz/ui/composer/composer_box.h"
#include "app/doviridaz/ui/composer/composer_keys.h"
#include "app/doviridaz/ui/composer/emoji_sections.h"
#include "app/doviridaz/ui/composer/picked_thumb.h"
#include "app/doviridaz/ui/composer/schedule_time_page.h"
#include "app/doviridaz/ui/composer/scheduled_strip.h"
#include "app/doviridaz/ui/composer/send_later.h"
#include "app/doviridaz/ui/composer/suggestion_lists.h"
#include "app/doviridaz/ui/conversations/conversations_screen.h"
#include "app/doviridaz/ui/parts/avatar.h"
#include "app/doviridaz/ui/parts/reaction_pick_row.h"
#include "app/doviridaz/ui/pickers/emoji_picker.h"
#include "app/doviridaz/ui/pickers/sticker_sheet.h"
#include "app/doviridaz/ui/rail/chat_rail.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/chat_scroll_controller.h"
#include "app/doviridaz/ui/thread/composer_menu.h"
#include "app/doviridaz/ui/thread/jump_to_latest.h"
#include "app/doviridaz/ui/thread/link_cards.h"
#include "app/doviridaz/ui/thread/message_bubble.h"
#include "app/doviridaz/ui/thread/message_hover_bar.h"
#include "app/doviridaz/ui/thread/message_popover.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "app/doviridaz/ui/thread/translated_card.h"
#include "app/doviridaz/ui/thread/typing_line.h"
#include "app/looks/app_state_choices.h"
#include "app/looks/effect_layer.h"
#include "app/people/ui/blocking/blocking.h"
#include "app/people/ui/report_sheet/report_sheet.h"
#include "app/settings/services/analytics.h"
#include "base/text.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/navigator.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using core::Message;
using core::ShellInk;

namespace {

std::map<std::int64_t, ThreadModel*>& liveModels() {
  static std::map<std::int64_t, ThreadModel*> models;
  return models;
}

template <typename T, typename... A>
std::shared_ptr<T> make(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}

ui::Child gap(double w, double h = 0) {
  return make<ui::SizedBox>(w, h);
}

ui::Child icon(const std::string& name, double size, ui::Color color) {
  auto glyph = make<vendrel::AppIcon>(core::iconNamed(name), size);
  glyph->color = vendrel::Color{color.r, color.g, color.b, color.a};
  return glyph;
}

std::shared_ptr<ui::Text> text(const std::string& words, ui::TextStyle style, int lines = 0) {
  auto t = make<ui::Text>(words, style);
  if (lines > 0) {
    t->options.maxLines = lines;
    t->options.ellipsis = true;
  }
  return t;
}

core::when::Micros microsOf(core::Moment m) {
  return std::chrono::duration_cast<std::chrono::microseconds>(m.time_since_epoch()).count();
}

class ThreadScreenState : public ui::State<ThreadScreen> {
 public:
  void initState() override {
    const auto& c = component();
    state_ = core::AppState::maybeOf(context());
    model_ = std::make_unique<ThreadModel>(*c.sms, state_, *c.neighbours, c.open, *c.clock);
    auto alive = life();
    if (c.inFront) {
      model_->inFront = c.inFront;
    } else {
      model_->inFront = [this] { return root().lifecycle() == ui::AppLifecycle::resumed; };
    }
    // Leaving the app closes the thread for the phone's notifications; coming back reads it again.
    lifecycle_ = root().addLifecycleListener([this, alive](ui::AppLifecycle state) {
      if (alive.expired() || !model_) return;
      if (state == ui::AppLifecycle::resumed) {
        model_->resumed();
      } else {
        model_->paused();
      }
    });
    model_->onChange = [this, alive] {
      if (!alive.expired() && mounted()) setState();
    };
    model_->onToast = [this, alive](std::string words, bool danger) {
      if (alive.expired() || !mounted()) return;
      core::toast(context(), words,
                  danger ? vendrel::VendrelToastTone::danger : vendrel::VendrelToastTone::neutral);
    };
    model_->onSheet = [this, alive](ThreadSheet sheet) {
      if (!alive.expired() && mounted()) showSheet(std::move(sheet));
    };
    model_->onEffect = [this, alive](looks::ScreenEffect effect, std::string caption) {
      if (!alive.expired()) effects_.play(effect, caption);
    };
    model_->onFocusComposer = [this, alive] {
      if (!alive.expired()) focus_.requestFocus();
    };
    model_->copy = [this, alive](const std::string& words) {
      if (!alive.expired()) root().host().setClipboardText(words);
    };
    model_->follow = [](std::int64_t thread, std::vector<core::Person> people) {
      if (auto* shell = core::AppShellState::current()) shell->openThread(thread, std::move(people));
    };
    model_->openReport = [this, alive](const ReportTarget& target) {
      return !alive.expired() && mounted() && component().neighbours->showReport(context(), target);
    };
    scroll_ = std::make_unique<ChatScrollController>();
    scrollListener_ = scroll_->addListener([this, alive] {
      if (!alive.expired() && model_) watchOlder();
    });
    composerState_ = std::make_unique<AppComposerState>(state_);
    markdown_ = std::make_unique<MarkdownController>(model_->text());
    markdown_->markupOn = [this]() -> std::optional<bool> {
      return model_ && (model_->isZelko() || model_->byName());
    };
    if (state_) looks_ = std::make_unique<looks::AppStateChoices>(*state_);
    shortcodes_ = std::make_unique<EmojiShortcodeSuggester>(
        model_->text(),
        [this, alive]() -> ComposerAppState* { return alive.expired() ? nullptr : composerState_.get(); },
        appEmojiTable());
    shortcodesListener_ = shortcodes_->addListener([this, alive] {
      if (!alive.expired() && mounted()) setState();
    });
    liveModels()[c.open.thread] = model_.get();
    model_->start();
  }

  void dispose() override {
    auto& live = liveModels();
    if (auto it = live.find(component().open.thread); it != live.end() && it->second == model_.get())
      live.erase(it);
    scroll_->removeListener(scrollListener_);
    root().removeLifecycleListener(lifecycle_);
    model_->stop();
    if (shortcodes_) shortcodes_->removeListener(shortcodesListener_);
    shortcodes_.reset();
    markdown_.reset();
    model_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    const std::string title = model_->title();
    auto page = make<core::ZelkoPage>(title, body(ink));
    page->titleComponent = header(ink, title);
    page->back = true;
    page->actions = actions();
    page->footer = bottom(context, ink);
    ui::SemanticsProperties spoken;
    spoken.label = title;
    spoken.container = true;
    return make<ui::Semantics>(spoken, page);
  }

 private:
  // ---- header ----

  ui::Child header(const ShellInk& ink, const std::string& title) {
    auto press = make<vendrel::VendrelPressable>(
        [this, ink, title](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
          ui::Children lines{text(title, ink.text("md", ink.ink, "semibold"), 1)};
          if (auto sub = model_->subtitle()) {
            ui::Children row;
            if (model_->e2e().on() && !model_->isGroup()) {
              row.push_back(icon("lock", 11, ink.ink3));
              row.push_back(gap(3));
            }
            row.push_back(make<ui::Flexible>(text(*sub, ink.text("xs", ink.ink3), 1)));
            auto r = make<ui::Row>(row);
            r->mainAxisSize = ui::MainAxisSize::min;
            lines.push_back(r);
          }
          auto column = make<ui::Column>(lines);
          column->mainAxisSize = ui::MainAxisSize::min;
          column->crossAxisAlignment = ui::CrossAxisAlignment::start;
          ui::Children parts;
          if (!model_->people().empty()) {
            // Everyone of the thread: one face, two overlapping ones for a group (the group's tile in the
            // dial-up chrome). The header's own label already names them.
            auto face = make<Avatar>(model_->people(), ink.rem(2.1));
            face->showPresence = false;
            face->sms = component().sms;
            face->key = ui::Key("thread-header-face");
            parts.push_back(make<ui::ExcludeSemantics>(face));
            parts.push_back(gap(ink.space(2)));
          }
          parts.push_back(make<ui::Flexible>(column));
          auto row = make<ui::Row>(parts);
          row->mainAxisSize = ui::MainAxisSize::min;
          return row;
        });
    press->onTap = [this] { openSettings(); };
    const auto& people = model_->people();
    if (!model_->isGroup() && people.size() == 1 && component().sms->can("setBlocked") &&
        component().neighbours->canBlock()) {
      const std::string address = people[0].address;
      press->onMenu = [this, address, title] {
        component().neighbours->block(context(), address, title, model_->thread());
      };
    }
    press->semanticLabel = title;
    press->key = ui::Key("thread-header");
    return press;
  }

  ui::Children actions() {
    ui::Children out;
    // The phone places calls itself; a desktop has no Call button.
    const auto& people = model_->people();
    if (!model_->desktop() && !model_->isGroup() && !people.empty() && people[0].address.rfind('@', 0) != 0) {
      const std::string address = people[0].address;
      out.push_back(
          make<core::IconTap>("phone", "Call", [this, address] { component().sms->dial(address); }));
    }
    if (component().onOpenInApp)
      out.push_back(make<core::IconTap>("maximize", "Open in Corvel", component().onOpenInApp));
    auto settings = make<core::IconTap>("settings", "Conversation settings", [this] { openSettings(); });
    settings->key = ui::Key("thread-settings");
    out.push_back(settings);
    return out;
  }

  void openSettings() {
    if (!state_) return;
    // With the services start-up gave every chat settings page: groups, encryption, background, export.
    ui::Child screen = chatSettingsScreen(*component().sms, *state_, model_->thread(), model_->people());
    auto route = core::push(context(), [screen](ui::BuildContext&) -> ui::Child { return screen; });
    if (!route) return;
    auto alive = life();
    route->onPopped = [this, alive] {
      if (alive.expired()) return;
      model_->loadE2e();
      model_->load(false);
    };
  }

  // ---- body ----

  ui::Child body(const ShellInk& ink) {
    ui::Children layers;
    if (!model_->loaded()) {
      layers.push_back(make<ui::Center>(text(core::t("Loading messages…"), ink.text("sm", ink.ink3))));
    } else {
      const auto& lines = model_->lines();
      const int extra = (lines.empty() ? 1 : 0) + (model_->hasOlder() ? 1 : 0);
      auto list = make<ChatListView>(
          *scroll_, "sms:" + std::to_string(model_->thread()), static_cast<int>(lines.size()) + extra,
          [this](int i) { return row(i); },
          [this](int i) {
            const auto& l = model_->lines();
            return i < static_cast<int>(l.size()) ? l[i].key() : std::string();
          });
      list->padding = ui::EdgeInsets{ink.space(3), ink.space(2), 38, ink.space(2)};
      const std::string spot = "sms:" + std::to_string(model_->thread());
      auto rail = make<ChatRail>(*scroll_, railMarks(lines), spot, list);
      rail->key = ui::Key("thread-rail");
      layers.push_back(make<JumpToLatest>(
          *scroll_, spot,
          [this](int i) -> std::optional<std::string> {
            int seen = 0;
            for (const auto& l : model_->lines())
              if (!l.outgoing && !isLine(l) && seen++ == i) return l.key();
            return std::nullopt;
          },
          ui::EdgeInsets{0, 0, 38, ink.space(3)}, rail));
    }
    ui::TextStyle caption = ink.text("md", ink.ink);
    caption.size = 26;
    layers.push_back(make<looks::EffectLayer>(effects_, caption));
    auto stack = make<ui::Stack>(layers);
    stack->fit = ui::StackFit::expand;
    return stack;
  }

  // One tick per line, newest first like the list; a file card's tick carries only its caption.
  static std::vector<RailMark> railMarks(const std::vector<Message>& lines) {
    std::vector<RailMark> marks;
    marks.reserve(lines.size());
    for (const auto& l : lines) {
      RailMark mark;
      mark.time = std::chrono::duration_cast<std::chrono::milliseconds>(l.date.time_since_epoch()).count();
      mark.mine = l.outgoing;
      mark.address = l.outgoing ? "me" : l.address;
      mark.line = isLine(l);
      if (!mark.line) mark.text = railText(l.body);
      marks.push_back(std::move(mark));
    }
    return marks;
  }

  static std::string railText(const std::string& body) {
    const auto start = body.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || body.compare(start, 5, "\xF0\x9F\x93\x8E ") != 0) return body;
    std::size_t at = start;
    while (at < body.size()) {
      const auto end = body.find('\n', at);
      const std::size_t next = end == std::string::npos ? body.size() : end + 1;
      if (body.compare(at, 12, "Zelko file: ") == 0) {
        std::string caption = body.substr(start, at - start);
        while (!caption.empty() && caption.back() == '\n')
          caption.pop_back();
        return caption;
      }
      at = next;
    }
    return body;
  }

  // Reads older messages once the view comes within 900 pixels of the oldest loaded line; the next read
  // may start only after the frame that lays out what the last one brought.
  void watchOlder() {
    if (!model_->hasOlder() || model_->readingOlder() || readingOlder_) return;
    const auto most = scroll_->maxExtent();
    if (!most || *most - scroll_->pixels() >= 900) return;
    readingOlder_ = true;
    auto alive = life();
    [](ThreadScreenState* self, std::weak_ptr<int> alive) -> base::Task<void> {
      co_await self->model_->readOlder();
      if (alive.expired()) co_return;
      self->root().addPostFrameCallback([self, alive] {
        if (!alive.expired()) self->readingOlder_ = false;
      });
    }(this, alive);
  }

  ui::Child row(int index) {
    const ShellInk ink = ShellInk::of(context());
    const auto& lines = model_->lines();
    if (index >= static_cast<int>(lines.size())) return extraRow(ink, index - static_cast<int>(lines.size()));
    const Message& m = lines[index];
    const LinePlace place = placeOf(lines, static_cast<std::size_t>(index));
    ui::Children parts;  // top to bottom
    if (place.dayHeading) parts.push_back(make<DayHeading>(microsOf(m.date), false));
    if (model_->isGroup() && model_->firstUnreadKey() && *model_->firstUnreadKey() == m.key()) {
      auto divider = text(core::t("New messages"), ink.text("xs", ink.accent, "semibold"));
      parts.push_back(
          ui::keyed("new-messages", make<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(3), ink.space(1)),
                                                      make<ui::Center>(divider))));
    }
    const Message copy = m;
    const double wide = ui::MediaData::of(context()).size.width;
    if (auto card = threadCards().cardFor(m, lines, static_cast<std::size_t>(index), 0.8 * wide,
                                          [this, copy] { model_->showMenu(copy); })) {
      parts.push_back(make<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(3), ink.space(1)),
                                        make<ui::Align>(ui::Alignment{m.outgoing ? 1.0 : -1.0, 0}, card)));
    } else {
      parts.push_back(isLine(m) ? notice(m) : message(ink, m, place));
    }
    auto column = make<ui::Column>(parts);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    // Room at the end for the tick rail beside the list.
    return ui::keyed("row-" + m.key(), make<ui::Padding>(ui::EdgeInsets{ink.space(3), 0, 38, 0}, column));
  }

  ui::Child extraRow(const ShellInk& ink, int which) {
    if (which == 0 && model_->lines().empty())
      return ui::keyed(
          "say-hello",
          make<ui::Padding>(ui::EdgeInsets::all(ink.space(8)),
                            make<ui::Center>(text(core::t("Say hello."), ink.text("sm", ink.ink3)))));
    return ui::keyed("reading-older",
                     make<ui::Padding>(ui::EdgeInsets::all(ink.space(4)),
                                       make<ui::Center>(text(core::t("Loading earlier messages…"),
                                                             ink.text("sm", ink.ink3)))));
  }

  ui::Child notice(const Message& m) {
    const std::string notice = m.notice.value_or("");
    std::string words = model_->lineText(m);
    if (!words.empty() && words.back() == '.') words.pop_back();
    std::string iconName = notice == "call"    ? "phone-call"
                           : notice == "group" ? "users"
                           : notice == "key"   ? "key-round"
                                               : "image";
    if (notice == "device") iconName = "smartphone";
    if (notice == "moved") iconName = "key-round";
    if (notice == "contested") iconName = "triangle-alert";
    auto line = make<NoticeLine>(iconName, words, false);
    const Message copy = m;
    const std::string millis = std::to_string(m.date.time_since_epoch().count());
    if (notice == "device") {
      line->key = ui::Key("device-line-" + millis);
    } else if (notice == "moved" || notice == "contested") {
      line->key = ui::Key(notice + "-line-" + millis);
    } else {
      line->onMenu = [this, copy] { model_->showMenu(copy); };
    }
    return line;
  }

  ui::Child message(const ShellInk& ink, const Message& m, const LinePlace& place) {
    (void)ink;
    const bool group = model_->isGroup();
    auto bubble = make<MessageBubble>(m);
    bubble->first = place.startsGroup;
    bubble->last = place.endsGroup;
    bubble->group = group;
    if (group && !m.outgoing) {
      if (place.startsGroup) bubble->sender = model_->nameOf(m);
      bubble->senderFace = model_->nameOf(m);
      bubble->senderPerson = model_->senderOf(m);
      bubble->showFace = place.endsGroup;
    }
    if (!m.outgoing) bubble->spokenSender = model_->nameOf(m);
    const std::string when = core::when::messageWhen(microsOf(m.date), component().clock->epochMs() * 1000);
    if (place.showsStatus) {
      bubble->foot = model_->statusOf(m, when);
    } else if (place.endsGroup) {
      bubble->foot = when;
    }
    const Message copy = m;
    bubble->onMenu = [this, copy](ui::Rect at) { menu(copy, at); };
    if (m.state == "failed" && model_->canRetry(m)) bubble->onRetry = [this, copy] { model_->retry(copy); };
    if (m.state == "pending_download" && component().sms->can("retryDownload"))
      bubble->onRetryDownload = [this, copy] { retryDownload(copy); };
    if (auto* reactions = model_->reactionsOf(m.key())) {
      bubble->reactions = *reactions;
      const std::vector<Reaction> list = *reactions;
      bubble->onReactions = [this, list] { model_->showReactions(list); };
      if (m.kind != "pending" && isSettled(m))
        bubble->onReact = [this, copy](const std::string& emoji) { model_->react(copy, emoji); };
    }
    bubble->reactorName = [this](const std::string& who) { return model_->reactorName(who); };
    if (m.edited) {
      bubble->edited = model_->corrected(m.key()) ? "Edited · correction sent" : "Edited";
      bubble->onEdited = [this, copy] { model_->showOriginal(copy); };
    }
    bubble->highlighted = model_->editing() && model_->editing()->key() == m.key();
    bubble->entrance = model_->effectKey() == m.key() && (!state_ || state_->effects());
    bubble->thread = model_->thread();
    bubble->sms = component().sms;
    bubble->choices = looks_.get();
    if (model_->vanishing().count(m.key())) leave(m);

    bubble->hidden = !revealed_.count(m.key());
    bubble->onReveal = [this, key = m.key()] {
      revealed_.insert(key);
      setState();
    };

    const bool settled = m.kind != "pending" && isSettled(m);
    // Plugins read only settled incoming words, never ink the user has not uncovered.
    std::optional<MessageFacts> facts;
    const looks::SentWith said = looks::sentWith(m.body);
    const bool inked = said.bubble == looks::BubbleEffect::invisibleInk && !revealed_.count(m.key());
    if (settled && !m.outgoing && !inked && !base::trimmed(said.text).empty())
      facts = MessageFacts{m.key(), said.text, m.address, false};
    auto words = make<ShownWords>(
        facts, [bubble](ui::BuildContext&, const std::optional<ShownView>& view) -> ui::Child {
          if (!view) return bubble;
          auto shown = make<MessageBubble>(*bubble);
          shown->shown = view->bubble();
          return shown;
        });
    auto hover = make<MessageHoverBar>(words, [this, copy] { model_->showMenu(copy); });
    if (settled) {
      const auto& quick = ThreadModel::quickReactions();
      hover->reactions.assign(quick.begin(), quick.begin() + 3);
      hover->onReact = [this, copy](const std::string& emoji) { model_->react(copy, emoji); };
      if (!model_->people().empty()) hover->onReply = [this, copy] { model_->startReply(copy); };
    }
    if (model_->canEdit(m) && component().sms->can("editMessage"))
      hover->onEdit = [this, copy] { model_->startEdit(copy); };
    hover->enabled = m.kind != "pending";
    return ui::keyed("poof-" + m.key(), hover);
  }

  base::Task<void> retryDownloadTask(Message m) {
    auto alive = life();
    try {
      co_await component().sms->retryDownload(m);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
      if (!alive.expired())
        core::toast(context(), "Couldn't try again: " + saidOf(std::current_exception()),
                    vendrel::VendrelToastTone::danger);
    }
    if (!alive.expired() && model_) model_->load(false);
  }
  void retryDownload(const Message& m) { retryDownloadTask(m); }

  // The message's menu beside its bubble, or as a sheet without a place.
  void menu(const Message& m, std::optional<ui::Rect> at = std::nullopt) {
    if (m.kind == "pending") return;
    if (!at) {
      model_->showMenu(m);
      return;
    }
    MessagePopover p;
    p.anchor = *at;
    p.choices = model_->menuFor(m);
    const bool settled = isSettled(m);
    if (settled && (!state_ || state_->effects())) p.screenEffects = looks::allScreenEffects();
    p.chosen = model_->ownReactions(m);
    const Message target = m;
    p.onEffect = [this, target](looks::ScreenEffect e) { model_->react(target, reactionEmojiOf(e)); };
    p.onReact = [this, target](const std::string& emoji) { model_->react(target, emoji); };
    p.mine = m.outgoing;
    if (settled) p.quick = ThreadModel::quickReactions();
    showMessagePopover(context(), std::move(p));
  }

  // A deleted message leaves after the frame that drew it fading; the vanish animation takes this place
  // once it exists.
  void leave(const Message& m) {
    if (!leaving_.insert(m.key()).second) return;
    auto alive = life();
    const Message gone = m;
    root().addPostFrameCallback([this, alive, gone] {
      if (alive.expired() || !model_) return;
      leaving_.erase(gone.key());
      model_->gone(gone);
    });
  }

  // ---- bottom ----

  ui::Child bottom(ui::BuildContext& context, const ShellInk& ink) {
    if (auto closed = model_->closed()) {
      return make<ui::Padding>(ui::EdgeInsets{ink.space(4), ink.space(3), ink.space(4), ink.space(4)},
                               make<ui::Center>(text(*closed, ink.text("sm", ink.ink3))));
    }
    const auto& tokens = vendrel::VendrelTheme::of(context);
    ui::Children items;
    for (const auto& b : model_->banners())
      items.push_back(banner(ink, b));
    if (auto ready = model_->readinessLine()) items.push_back(text(*ready, ink.text("xs", ink.danger)));
    if (model_->e2e().on() && !model_->byName() && !model_->picked().empty())
      items.push_back(text(core::t("Pictures aren't encrypted. This goes as an ordinary picture message."),
                           ink.text("xs", ink.ink3)));
    if (!model_->picked().empty()) items.push_back(pendingStrip(ink));
    if (model_->replyingTo() && !model_->editing()) items.push_back(replyBar(ink, *model_->replyingTo()));
    if (model_->editing()) items.push_back(editBar(ink, *model_->editing()));
    // Keyed, so the field keeps its element (and its focus) while bars come and go above it.
    items.push_back(ui::keyed("emoji-suggestions", make<EmojiSuggestions>(*shortcodes_)));
    if (auto chat = model_->typingChat(); chat && !model_->editing())
      items.push_back(ui::keyed(
          "typing-line-" + *chat,
          make<TypingLine>(*chat, [this](const std::string& id) { return model_->typistName(id); })));
    if (auto limit = model_->recording()) {
      items.push_back(ui::keyed("voice-recorder", recorder(ink, *limit)));
      if (model_->e2e().on())
        items.push_back(text(core::t("Voice messages aren't encrypted. This goes as an ordinary message."),
                             ink.text("xs", ink.ink3)));
    } else {
      if (!model_->editing()) items.push_back(ui::keyed("scheduled-strip-slot", scheduledStrip()));
      items.push_back(ui::keyed("composer-box", composer()));
    }
    if (auto count = model_->countLine())
      items.push_back(
          make<ui::Padding>(ui::EdgeInsets{0, ink.space(1), ink.space(3), 0},
                            make<ui::Align>(ui::Alignment{1, 0}, text(*count, ink.text("xs", ink.ink3)))));
    auto column = make<ui::Column>(items);
    column->mainAxisSize = ui::MainAxisSize::min;
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    return make<ui::Padding>(composerFootPadding(tokens), column);
  }

  ui::Child banner(const ShellInk& ink, const ThreadModel::Banner& b) {
    ui::Children row{icon(b.warn ? "triangle-alert" : b.icon, 16, b.warn ? ink.danger : ink.ink2),
                     gap(ink.space(2)), make<ui::Expanded>(text(b.text, ink.text("sm", ink.ink, "medium")))};
    if (b.action) {
      auto pill = make<vendrel::VendrelPressable>(
          [ink, label = *b.action](ui::BuildContext&, const vendrel::PressState& s) -> ui::Child {
            ui::BoxDecoration look;
            look.fill = s.pressed ? ink.ink2 : ink.ink;
            look.radius = ui::Radius::all(16);
            return make<ui::DecoratedBox>(
                look, make<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(3), ink.space(2)),
                                        text(label, ink.text("sm", ink.paper, "semibold"))));
          });
      pill->onTap = b.onAction;
      pill->semanticLabel = *b.action;
      pill->key = ui::Key(b.key + "-action");
      row.push_back(gap(ink.space(2)));
      row.push_back(pill);
    }
    if (b.onClose) {
      auto close = make<core::IconTap>("x", "Not now", b.onClose, 16);
      close->box = 36;
      close->key = ui::Key(b.key + "-close");
      row.push_back(close);
    }
    auto r = make<ui::Row>(row);
    r->crossAxisAlignment = ui::CrossAxisAlignment::center;
    ui::BoxDecoration look;
    look.fill = ink.paper2;
    look.radius = ui::Radius::all(12);
    return ui::keyed(
        b.key, make<ui::Padding>(
                   ui::EdgeInsets{ink.space(1), 0, ink.space(1), ink.space(2)},
                   make<ui::DecoratedBox>(look, make<ui::Padding>(ui::EdgeInsets{ink.space(3), ink.space(2),
                                                                                 ink.space(2), ink.space(2)},
                                                                  r))));
  }

  ui::Child pendingStrip(const ShellInk& ink) {
    ui::Children tiles;
    for (const auto& entry : model_->picked()) {
      auto tile = make<PickedThumb>(entry, 72.0);
      tile->key = ui::Key("picked-" + entry);
      auto remove = make<core::IconTap>(
          "x", "Remove picture", [this, entry] { model_->removePicked(entry); }, 14);
      remove->box = 22;
      remove->filled = false;
      auto placed = make<ui::Positioned>(remove);
      placed->top = 2;
      placed->right = 2;
      tiles.push_back(make<ui::SizedBox>(72.0, 72.0, make<ui::Stack>(ui::Children{tile, placed})));
      tiles.push_back(gap(ink.space(2)));
    }
    auto row = make<ui::Row>(tiles);
    row->mainAxisSize = ui::MainAxisSize::min;
    return make<ui::Align>(ui::Alignment{-1, 0}, row);
  }

  ui::Child replyBar(const ShellInk& ink, const Message& to) {
    const std::string quote = dmReplyQuote([&] {
      Message q = to;
      q.body = looks::sentWith(q.body).text;
      return q;
    }());
    auto column = make<ui::Column>(
        ui::Children{text("Replying to " + model_->writerOf(to), ink.text("xs", ink.accent, "semibold"), 1),
                     text(quote, ink.text("sm", ink.ink3), 1)});
    column->mainAxisSize = ui::MainAxisSize::min;
    column->crossAxisAlignment = ui::CrossAxisAlignment::start;
    auto stop = make<core::IconTap>(
        "x", "Stop replying", [this] { model_->stopReplying(); }, 16);
    stop->box = 36;
    stop->key = ui::Key("thread-replying-stop");
    auto row = make<ui::Row>(
        ui::Children{icon("reply", 14, ink.accent), gap(ink.space(2)), make<ui::Expanded>(column), stop});
    row->crossAxisAlignment = ui::CrossAxisAlignment::center;
    return ui::keyed("thread-replying", row);
  }

  ui::Child editBar(const ShellInk& ink, const Message& editing) {
    auto stop = make<core::IconTap>(
        "x", "Stop editing", [this] { model_->cancelEdit(); }, 16);
    stop->box = 36;
    stop->key = ui::Key("thread-editing-stop");
    const std::string label = editing.state == "failed" ? "Edit, then send again" : "Editing message";
    auto row = make<ui::Row>(ui::Children{icon("pencil", 14, ink.ink2), gap(ink.space(2)),
                                          make<ui::Expanded>(text(label, ink.text("sm", ink.ink2, "medium"))),
                                          stop});
    row->crossAxisAlignment = ui::CrossAxisAlignment::center;
    return ui::keyed("thread-editing", row);
  }

  std::shared_ptr<ComposerBox> composer() {
    auto field = make<ComposerField>(model_->text(), focus_);
    field->key = ui::Key("composer-field");
    field->hint = core::t(model_->placeholder());
    field->label = model_->placeholder();
    field->enterSends = state_ ? state_->enterSends() : true;
    field->onSubmit = [this] { submit(); };
    field->markdown = markdown_.get();
    field->onKey = [this](const ui::KeyEvent& e) { return composerKey(e); };
    field->onContextMenu = [this](ui::EditableTextState& editable) {
      auto anchors = editable.contextMenuAnchors();
      if (!anchors) return;
      auto items = composerMenuItems(editable, *markdown_, true);
      for (auto& item : items)
        item.run = [this, run = item.run] {
          if (run) run();
          focus_.requestFocus();
        };
      showComposerMenu(context(), anchors->primary, std::move(items));
    };
    auto box = make<ComposerBox>(field);
    const bool editing = model_->editing().has_value();
    ComposerActions actions;
    if (model_->plusAttaches()) {
      actions.onPlus = [this] { model_->attach(); };
    } else if (model_->plusOpensMenu()) {
      actions.onPlus = [this] { core::showChoices(context(), model_->friendChoices()); };
    }
    if (model_->canSend()) actions.onSend = [this] { submit(); };
    if (model_->canRecord()) actions.onRecord = [this] { model_->record(); };
    if (model_->canSticker()) actions.onStickers = [this] { pickStickerToSend(); };
    if (model_->desktop()) {
      actions.emoji = true;
      actions.onEmoji = [this] { pickEmoji(); };
    }
    if (editing) {
      actions.send = composerTap("check", "Save edit", actions.onSend, "composer-send", true);
    } else {
      actions.onSendMenu = [this] { sendMenu(); };
    }
    ComposerButtons buttons = composerButtons(model_->hasContent(), actions);
    box->typing = !model_->text().text().empty() || editing;
    box->lead = buttons.plus;
    box->idleTools = buttons.idleTools;
    box->typingTools = buttons.typingTools;
    return box;
  }

  // While a voice message is recorded it stands in place of the field: throw it away or send it.
  std::shared_ptr<ui::DecoratedBox> recorder(const ShellInk& ink, std::int64_t limit) {
    const std::string most =
        std::to_string(limit / 60) + ":" + (limit % 60 < 10 ? "0" : "") + std::to_string(limit % 60);
    auto discard = make<core::IconTap>(
        "trash", "Throw the recording away", [this] { model_->discardVoice(); }, 19);
    discard->box = 36;
    discard->key = ui::Key("voice-discard");
    auto send = make<core::IconTap>(
        "arrow-up", "Send the voice message", [this] { model_->sendVoice(); }, 19);
    send->box = 36;
    send->filled = true;
    send->key = ui::Key("voice-send");
    auto row = make<ui::Row>(
        ui::Children{icon("mic", 18, ink.danger), gap(ink.space(2)),
                     make<ui::Expanded>(text(core::tf("Recording, up to {most}", {{"most", most}}),
                                             ink.text("sm", ink.ink, "medium"))),
                     discard, gap(ink.space(1)), send});
    row->crossAxisAlignment = ui::CrossAxisAlignment::center;
    ui::BoxDecoration look;
    look.fill = ink.paper2;
    look.borderColor = ink.rule;
    look.borderWidth = ink.hairline;
    look.radius = ui::Radius::all(22);
    return make<ui::DecoratedBox>(look, make<ui::Padding>(ui::EdgeInsets{ink.space(3), 4, 4, 4}, row));
  }

  // What waits to be sent here; the same target the send-later menu stores with.
  std::shared_ptr<ScheduledStrip> scheduledStrip() {
    auto strip = make<ScheduledStrip>(model_->scheduleTarget());
    strip->store = component().scheduled;
    strip->clock = component().clock;
    return strip;
  }

  // Long press or right click on Send: the send-later menu for the words written.
  void sendMenu() {
    if (!model_->picked().empty()) {
      core::toast(context(), "Pictures can't be scheduled yet. Send them now, or schedule the words alone.");
      return;
    }
    Scheduled& store = component().scheduled ? *component().scheduled : Scheduled::instance();
    auto alive = life();
    SendMenu menu;
    menu.text = model_->text().text();
    // A store that is not running would keep nothing: nothing can be scheduled then.
    if (store.running()) menu.target = model_->scheduleTarget();
    menu.onScheduled = [this, alive] {
      if (!alive.expired() && model_) model_->scheduled();
    };
    menu.shown = [this, alive] { return !alive.expired() && mounted(); };
    menu.store = &store;
    menu.clock = component().clock;
    base::Clock* clock = component().clock;
    menu.pickTime = [clock](ui::BuildContext& place, std::optional<std::int64_t> from,
                            std::function<void(std::optional<std::int64_t>)> done) {
      pickScheduleTime(place, from, std::move(done), clock);
    };
    openSendMenu(context(), std::move(menu));
  }

  void submit() {
    if (model_->editing()) {
      model_->saveEdit();
    } else {
      shortcodes_->finishFaces();
      model_->send();
    }
  }

  // The emoji picker: every pick goes in at the caret at once; the composer takes the focus back when it
  // closes.
  void pickEmoji() {
    auto alive = life();
    showEmojiPicker(
        context(), *composerState_, appEmojiTable(),
        [this, alive](const std::string& e) {
          if (!alive.expired()) insertEmoji(model_->text(), e);
        },
        [this, alive] {
          if (!alive.expired()) focus_.requestFocus();
        });
  }

  void pickStickerToSend() {
    if (model_->people().empty() || model_->sending()) return;
    StickerPacks& packs = component().stickers ? *component().stickers : StickerPacks::absent();
    auto alive = life();
    pickSticker(context(), *composerState_, packs, model_->e2e().on(),
                [this, alive, &packs](std::optional<std::string> path) {
                  if (!path || alive.expired()) return;
                  model_->sendSticker(*path, packs.bytes(*path));
                });
  }

  ui::KeyResult composerKey(const ui::KeyEvent& e) {
    if (auto handled = shortcodes_->key(e)) return *handled;
    if (e.type == ui::KeyType::down && e.key == ui::keys::up && model_->upEdits(e.modifiers))
      return ui::KeyResult::handled;
    if (e.type == ui::KeyType::down && e.key == ui::keys::escape) {
      if (model_->editing()) {
        model_->cancelEdit();
        return ui::KeyResult::handled;
      }
      if (model_->replyingTo()) {
        model_->stopReplying();
        return ui::KeyResult::handled;
      }
    }
    return ui::KeyResult::ignored;
  }

  // ---- sheets ----

  void showSheet(ThreadSheet sheet) {
    ui::Child header;
    if (sheet.reactions && sheet.react) header = reactionRow(*sheet.reactions, sheet.react);
    core::showChoices(context(), std::move(sheet.choices), sheet.title, header);
  }

  ui::Child reactionRow(const std::set<std::string>& chosen, std::function<void(const std::string&)> react) {
    const ShellInk ink = ShellInk::of(context());
    auto row = make<ReactionPickRow>(chosen, [this, react](const std::string& emoji) {
      // The sheet holds the keyboard focus and closes on Escape; it offers no other handle.
      ui::KeyEvent escape;
      escape.key = ui::keys::escape;
      root().focus().handleKey(escape);
      react(emoji);
    });
    row->emoji = ThreadModel::quickReactions();
    return make<ui::Padding>(ui::EdgeInsets{ink.space(3), ink.space(3), ink.space(3), ink.space(1)}, row);
  }

  core::AppState* state_ = nullptr;
  std::unique_ptr<ThreadModel> model_;
  std::unique_ptr<ChatScrollController> scroll_;
  ui::FocusNode focus_{"composer"};
  std::unique_ptr<AppComposerState> composerState_;
  // The draft with its markup test: formatting applies in app groups and username chats.
  std::unique_ptr<MarkdownController> markdown_;
  std::unique_ptr<looks::AppStateChoices> looks_;
  std::unique_ptr<EmojiShortcodeSuggester> shortcodes_;
  int shortcodesListener_ = 0;
  looks::EffectLayerHandle effects_;
  std::set<std::string> leaving_;
  std::set<std::string> revealed_;  // invisible ink the user uncovered
  bool readingOlder_ = false;
  int lifecycle_ = 0;
  int scrollListener_ = 0;
};

}  // namespace

std::unique_ptr<ui::StateBase> ThreadScreen::createState() const {
  return std::make_unique<ThreadScreenState>();
}

ThreadModel* ThreadScreen::live(std::int64_t thread) {
  auto it = liveModels().find(thread);
  return it == liveModels().end() ? nullptr : it->second;
}

namespace {

Friends*& friendsService() {
  static Friends* service = nullptr;
  return service;
}

// The app's neighbours as far as they exist: usage records go to the app's analytics, and friends by
// username through the friends service once it is put in place.
class AppThreadNeighbours : public ThreadNeighbours {
 public:
  bool friendsPresent() const override { return running() != nullptr; }
  bool isFriend(const std::string& address) const override {
    Friends* service = running();
    return service && service->isFriend(address);
  }
  bool offersFriendship(const core::E2eState& state) const override {
    Friends* service = running();
    return service && service->offers(state);
  }
  base::Task<bool> sendFriendText(std::string address, std::string text) override {
    Friends* service = running();
    if (!service) co_return false;
    co_return co_await service->sendText(std::move(address), std::move(text));
  }
  bool showReport(ui::BuildContext& context, const ReportTarget& target) override {
    people::ReportTarget report;
    report.id = target.id;
    report.username = target.username;
    report.name = target.name;
    report.kind = target.kind;
    report.where = target.where;
    for (const auto& m : target.messages)
      report.context.push_back({m.sender, m.name, m.at, m.text, m.reported, m.mine});
    people::showReportSheet(context, report);
    return true;
  }
  bool canBlock() const override { return true; }
  void block(ui::BuildContext& context, const std::string& address, const std::string& name,
             std::int64_t thread) override {
    people::showPersonBlock(context, people::BlockTarget{address, name, thread});
  }
  void capture(const std::string& event, base::OrderedJson properties) override {
    services::Analytics::instance().capture(event, std::move(properties));
  }

 private:
  static Friends* running() {
    Friends* service = friendsService();
    return service && service->started() ? service : nullptr;
  }
};

}  // namespace

ThreadNeighbours& threadNeighbours() {
  static AppThreadNeighbours neighbours;
  return neighbours;
}

void threadFriends(Friends* service) {
  friendsService() = service;
}

void offerThreadToTheShell() {
  core::ShellPages& pages = core::shellPages();
  pages.conversation = [](std::int64_t thread, const std::vector<core::Person>& people,
                          const std::optional<std::string>& draft) -> ui::Child {
    return make<ThreadScreen>(core::Sms::instance(), threadNeighbours(),
                              ThreadOpen{thread, people, draft, false});
  };
  if (pages.conversations) return;
  pages.conversations = [](ui::BuildContext& context, bool archive, bool selectAll) -> ui::Child {
    static ListNeighbours listNeighbours;
    auto list = make<ConversationsScreen>(core::Sms::instance(), listNeighbours, archive, selectAll);
    list->state = core::AppState::maybeOf(context);
    list->open = [](const core::Conversation& c) {
      if (auto* shell = core::AppShellState::current()) shell->openThread(c.id, c.people);
    };
    list->showArchive = [] {
      if (auto* shell = core::AppShellState::current()) shell->go("archive");
    };
    return list;
  };
}

}  // namespace doviridaz
