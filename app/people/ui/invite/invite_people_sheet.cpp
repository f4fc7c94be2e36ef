#include "app/people/ui/invite/invite_people_sheet.h"

#include <algorithm>
#include <map>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/dialup_colors.h"
#include "app/core/shell/drawer_head.h"
#include "app/core/shell/nav_rail.h"
#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "app/people/ui/add_friend_drawer/add_friend_drawer.h"
#include "app/people/ui/invite/invite_candidates.h"
#include "app/people/ui/invite/invite_sending.h"
#include "app/people/ui/invite/invite_words.h"
#include "app/people/ui/invite/space_invite.h"
#include "base/text.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/qr_view.h"
#include "vendrel/src/components/vendrel_color_picker.h"
#include "vendrel/src/components/vendrel_search_field.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

namespace {

// From this many entries on, the list scrolls inside the sheet instead of growing with it.
constexpr std::size_t kScrollingEntries = 14;

core::Words& words() {
  return core::Words::instance();
}

vendrel::Color kit(const ui::Color& c) {
  return {c.r, c.g, c.b, c.a};
}

bool canText() {
  return !core::Sms::instance().standalone();
}

ui::Child gap(double height) {
  return std::make_shared<ui::SizedBox>(std::nullopt, height);
}

ui::Child smallText(const ShellInk& ink, const std::string& text, ui::Color color) {
  auto line = std::make_shared<core::Tr>(text, ink.text("sm", color));
  return line;
}

// A pill of the quick ways: icon and label, pressed-looking while `on`.
ui::Child wayPill(const ShellInk& ink, const std::string& key, const std::string& icon,
                  const std::string& label, bool on, std::function<void()> run) {
  auto pill = std::make_shared<vendrel::VendrelPressable>(
      [ink, icon, label, on](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        auto glyph = std::make_shared<vendrel::AppIcon>(core::iconNamed(icon), 15);
        glyph->color = kit(ink.ink);
        auto row = std::make_shared<ui::Row>(
            ui::Children{glyph, std::make_shared<ui::SizedBox>(ink.space(1), std::nullopt),
                         std::make_shared<core::Tr>(label, ink.text("sm", ink.ink, "medium"))});
        row->mainAxisSize = ui::MainAxisSize::min;
        ui::BoxDecoration shape;
        shape.fill = press.pressed || on ? ink.paper3 : ink.paper;
        shape.borderColor = ink.rule;
        shape.borderWidth = 1;
        shape.radius = ui::Radius::all(ink.rem(1));
        return std::make_shared<ui::DecoratedBox>(
            shape, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(3), ink.space(2)), row));
      });
  pill->onTap = std::move(run);
  pill->semanticLabel = words().say(label);
  if (on) pill->toggled = true;
  return ui::keyed(key, pill);
}

// A foot button: primary (ink on paper), secondary (bordered) or disabled.
ui::Child footButton(const ShellInk& ink, const std::string& key, const std::string& label,
                     const std::string& icon, bool primary, bool enabled, std::function<void()> run) {
  auto button = std::make_shared<vendrel::VendrelPressable>(
      [ink, label, icon, primary, enabled](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        ui::BoxDecoration shape;
        shape.radius = ui::Radius::all(ink.rem(1.25));
        ui::Color labelColor = ink.ink;
        if (!enabled) {
          shape.fill = ink.paper3;
          labelColor = ink.ink3;
        } else if (primary) {
          shape.fill = press.pressed ? ink.ink2 : ink.ink;
          labelColor = ink.paper;
        } else {
          shape.fill = press.pressed ? ink.paper3 : ink.paper;
          shape.borderColor = ink.rule;
          shape.borderWidth = 1;
        }
        ui::Children parts;
        if (!icon.empty()) {
          auto glyph = std::make_shared<vendrel::AppIcon>(core::iconNamed(icon), 16);
          glyph->color = kit(labelColor);
          parts.push_back(glyph);
          parts.push_back(std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt));
        }
        auto text = std::make_shared<ui::Text>(label, ink.text("md", labelColor, "bold"));
        text->options.maxLines = 1;
        text->options.ellipsis = true;
        parts.push_back(std::make_shared<ui::Flexible>(text));
        auto row = std::make_shared<ui::Row>(parts);
        row->mainAxisAlignment = ui::MainAxisAlignment::center;
        return std::make_shared<ui::SizedBox>(
            std::nullopt, ink.rem(2.75),
            std::make_shared<ui::DecoratedBox>(
                shape, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(3), 0),
                                                     std::make_shared<ui::Center>(row))));
      });
  if (enabled) button->onTap = std::move(run);
  button->focusable = enabled;
  button->semanticLabel = label;
  return ui::keyed(key, button);
}

class InviteSheetState : public ui::State<InvitePeopleSheet> {
 public:
  void initState() override {
    listening_ = PeopleService::instance().listen([this] {
      if (mounted()) setState();
    });
    // People who join or leave the space show as inside, or no longer, at once.
    hearingVoice_ = SpaceVoice::instance().listen([this] {
      if (mounted()) setState();
    });
    loadContacts();
  }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    const InviteSources sources = InviteSources::now(contacts_);
    const std::vector<InviteCandidate> list = inviteCandidates(query_, sources);
    for (const InviteCandidate& candidate : list)
      if (candidate.typed) typedMemory_[candidate.key] = candidate;

    ui::Children column{head(), gap(ink.space(2)), ways(ink), gap(ink.space(3))};
    if (qr_) {
      auto code = std::make_shared<vendrel::QrView>(
          component().target.link, 168, ink.bevel ? 0 : 14,
          words().say("The invite link to") + " " + component().target.name + words().say(", as a QR code"));
      code->ink = ink.ink;
      code->paper = ink.paper;
      auto centred = std::make_shared<ui::Align>(ui::Alignment::center(), ui::keyed("invite-code", code));
      centred->heightFactor = 1;
      column.push_back(centred);
      column.push_back(gap(ink.space(3)));
    }
    column.push_back(
        std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), 0), searchField()));
    column.push_back(gap(ink.space(2)));
    const bool scrolling = list.size() >= kScrollingEntries;
    auto entries = fadedAtTheFoot(ink, listOf(ink, list, sources), scrolling);
    if (scrolling)
      column.push_back(std::make_shared<ui::Expanded>(ui::keyed("invite-list", entries)));
    else
      column.push_back(ui::keyed("invite-list", entries));
    const bool footless = list.empty() && chosen_.empty() && contacts_.has_value();
    if (footless) {
      column.push_back(gap(ink.space(3)));
    } else {
      ui::BoxDecoration hairline;
      hairline.fill = ink.rule;
      column.push_back(
          std::make_shared<ui::SizedBox>(std::nullopt, 1, std::make_shared<ui::DecoratedBox>(hairline)));
      column.push_back(std::make_shared<ui::Padding>(
          ui::EdgeInsets::all(ink.space(4)), asking_ ? askView(ink, sources) : sendView(ink, sources)));
    }
    auto sheet = std::make_shared<ui::Column>(column);
    sheet->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    sheet->mainAxisSize = list.size() >= kScrollingEntries ? ui::MainAxisSize::max : ui::MainAxisSize::min;
    return sheet;
  }

 private:
  ui::Child head() {
    auto top = std::make_shared<core::DrawerHead>("Invite people", "invite-close");
    top->subtitle = component().target.name;
    top->face = component().target.face;
    top->note = component().target.note;
    top->onClose = component().close;
    return top;
  }

  ui::Child ways(const ShellInk& ink) {
    const InviteTarget& target = component().target;
    ui::Children pills;
    pills.push_back(wayPill(ink, "invite-text", "message-square", "Text an invite", false, [this] {
      InviteCompose compose = component().compose;
      const std::string words = component().target.words;
      component().close();
      if (compose) compose(words);
    }));
    pills.push_back(wayPill(ink, "invite-copy", "link", "Copy invite link", false, [this] {
      root().host().setClipboardText(component().target.link);
      core::toast(context(), component().target.copied);
      component().close();
    }));
    pills.push_back(wayPill(ink, "invite-share", "share-2", "Share link…", false, [this] {
      const std::string subject = component().target.name;
      const std::string words = component().target.words;
      component().close();
      shareAside(subject, words);
    }));
    pills.push_back(wayPill(ink, "invite-qr", "qr-code", qr_ ? "Hide QR code" : "QR code", qr_,
                            [this] { setState([&] { qr_ = !qr_; }); }));
    (void)target;
    auto row = std::make_shared<vendrel::WrapRow>(ink.space(2), ink.space(2), std::move(pills));
    return std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), 0), row);
  }

  ui::Child searchField() {
    auto field = std::make_shared<vendrel::VendrelSearchField>();
    field->controller = &search_;
    field->placeholder = words().say("Search friends and contacts");
    field->semanticLabel = words().say("Search friends and contacts");
    field->onChanged = [this](const std::string& text) { setState([&] { query_ = text; }); };
    return ui::keyed("invite-search", field);
  }

  // The list ends in free room as tall as the navigation pill's inset, and over its bottom edge a fade of
  // that height into the sheet's colour shows there is more below; the fade lets every touch through.
  static std::shared_ptr<ui::Stack> fadedAtTheFoot(const ShellInk& ink, ui::Child entries, bool scrolling) {
    const double room = core::NavPill::inset(ink);
    const ui::Color sheet = ink.bevel ? core::DialupColors::of(*ink.tokens).chrome : ink.paper2;
    ui::Child body = std::make_shared<ui::Padding>(ui::EdgeInsets{0, 0, 0, room}, std::move(entries));
    if (scrolling) body = std::make_shared<ui::ScrollView>(body);
    auto fade = std::make_shared<ui::CustomPaint>([sheet](ui::Canvas& canvas, ui::Size box) {
      ui::LinearGradient down{{0, 0}, {0, box.height}, {{0, sheet.withAlpha(0)}, {1, sheet}}};
      canvas.fillRect(ui::Rect{0, 0, box.width, box.height}, down);
    });
    auto foot = std::make_shared<ui::Positioned>(
        std::make_shared<ui::IgnorePointer>(true, ui::keyed("invite-list-fade", fade)));
    foot->left = foot->right = foot->bottom = 0.0;
    foot->height = room;
    auto stack = std::make_shared<ui::Stack>(ui::Children{body, foot});
    if (scrolling) stack->fit = ui::StackFit::expand;
    return stack;
  }

  ui::Child heading(const ShellInk& ink, const std::string& text) {
    return std::make_shared<ui::Padding>(
        ui::EdgeInsets{ink.space(4), ink.space(3), ink.space(4), ink.space(1)},
        std::make_shared<core::Tr>(text, ink.text("sm", ink.ink3, "semibold")));
  }

  std::shared_ptr<ui::Column> listOf(const ShellInk& ink, const std::vector<InviteCandidate>& list,
                                     const InviteSources& sources) {
    const bool noFriends = sources.friends.empty() && base::trimmed(query_).empty();
    const std::set<std::string> inside =
        component().target.inside ? component().target.inside() : std::set<std::string>{};
    ui::Children rows;
    const bool anyInApp =
        std::any_of(list.begin(), list.end(), [](const InviteCandidate& c) { return c.inApp; });
    if (anyInApp || noFriends) rows.push_back(heading(ink, "On Corvel"));
    if (noFriends) {
      rows.push_back(std::make_shared<ui::Padding>(
          ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
          smallText(
              ink, "No friends here yet. Add someone by their username and you can invite them in one press.",
              ink.ink2)));
      rows.push_back(addFriendRow(ink));
    }
    bool othersHeaded = false;
    for (const InviteCandidate& candidate : list) {
      if (!candidate.inApp && !othersHeaded) {
        rows.push_back(heading(ink, canText() ? "Contacts · invited by text" : "Contacts"));
        othersHeaded = true;
      }
      const bool in = candidate.person && inside.count(candidate.person->id);
      rows.push_back(personRow(ink, candidate, in));
    }
    if (list.empty() && contacts_ && !noFriends)
      rows.push_back(
          std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                        smallText(ink, emptyListWords(query_, unreadable_), ink.ink2)));
    if (!contacts_)
      rows.push_back(
          std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                        smallText(ink, "Looking through your contacts…", ink.ink3)));
    auto column = std::make_shared<ui::Column>(rows);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

  ui::Child addFriendRow(const ShellInk& ink) {
    auto row = std::make_shared<vendrel::VendrelPressable>(
        [ink](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          auto glyph = std::make_shared<vendrel::AppIcon>(core::iconNamed("user-plus"), 20);
          glyph->color = kit(ink.ink);
          ui::BoxDecoration fill;
          if (press.pressed || press.hovered) fill.fill = ink.paper3;
          return std::make_shared<ui::DecoratedBox>(
              fill, std::make_shared<ui::Padding>(
                        ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                        std::make_shared<ui::Row>(ui::Children{
                            glyph, std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                            std::make_shared<core::Tr>("Add a friend", ink.text("md", ink.ink, "medium"))})));
        });
    row->onTap = [this] {
      // The drawer opens over this sheet, which then goes, so that it has a place to open from.
      showAddFriendDrawer(context());
      component().close();
    };
    row->semanticLabel = words().say("Add a friend");
    return ui::keyed("invite-add-friend", row);
  }

  std::string detailOf(const InviteCandidate& candidate) const {
    if (candidate.person)
      return candidate.person->displayName.empty() ? "In the app"
                                                   : "@" + candidate.person->username + " · in the app";
    if (candidate.typed) return "Not in your contacts · by text";
    const std::string number = candidate.address.value_or("");
    return number + (candidate.inApp ? " · text, opens in the app" : " · by text");
  }

  ui::Child personRow(const ShellInk& ink, const InviteCandidate& candidate, bool in) {
    const bool chosen = std::find(chosen_.begin(), chosen_.end(), candidate.key) != chosen_.end();
    const std::string kind = component().target.kind;
    const std::string detail = detailOf(candidate);
    core::Person face;
    face.address = candidate.address.value_or(candidate.key);
    face.name = candidate.label;
    if (!candidate.person && !candidate.typed && !candidate.inApp) face.photo = candidate.photo;
    auto row = std::make_shared<vendrel::VendrelPressable>(
        [ink, candidate, in, chosen, kind, detail, face](ui::BuildContext&,
                                                         const vendrel::PressState& press) -> ui::Child {
          auto label = std::make_shared<ui::Text>(candidate.label, ink.text("md", ink.ink, "semibold"));
          label->options.maxLines = 1;
          label->options.ellipsis = true;
          ui::Children title{std::make_shared<ui::Flexible>(label)};
          if (candidate.inApp) {
            auto mark = std::make_shared<vendrel::AppIcon>(core::iconNamed("badge-check"), 16);
            mark->color = kit(ink.accent);
            ui::SemanticsProperties said;
            said.label = words().say("On Corvel");
            title.push_back(std::make_shared<ui::SizedBox>(ink.space(1), std::nullopt));
            title.push_back(std::make_shared<ui::Semantics>(said, mark));
          }
          auto under = std::make_shared<ui::Text>(detail, ink.text("sm", ink.ink3));
          under->options.maxLines = 1;
          under->options.ellipsis = true;
          auto texts = std::make_shared<ui::Column>(ui::Children{std::make_shared<ui::Row>(title), under});
          texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
          texts->mainAxisSize = ui::MainAxisSize::min;
          ui::Child end;
          if (in) {
            const ui::Color online = [&] {
              const vendrel::Color c = ink.tokens->colorOf("var(--app-online, var(--vendrel-success-solid))");
              return ui::Color{c.r, c.g, c.b, c.a};
            }();
            end = std::make_shared<ui::Text>(words().say("In the ") + words().say(kind),
                                             ink.text("sm", online, "semibold"));
          } else {
            ui::BoxDecoration mark;
            mark.radius = ui::Radius::all(ink.rem(0.75));
            mark.borderWidth = 2;
            ui::Child inside;
            if (chosen) {
              mark.fill = ink.ink;
              mark.borderColor = ink.ink;
              auto check = std::make_shared<vendrel::AppIcon>(core::iconNamed("check"), 14);
              check->color = kit(ink.paper);
              inside = std::make_shared<ui::Center>(check);
            } else {
              mark.borderColor = ink.ink3;
            }
            end = std::make_shared<ui::SizedBox>(ink.rem(1.5), ink.rem(1.5),
                                                 std::make_shared<ui::DecoratedBox>(mark, inside));
          }
          ui::BoxDecoration fill;
          if (!in && (press.pressed || press.hovered || press.focused)) fill.fill = ink.paper3;
          return std::make_shared<ui::DecoratedBox>(
              fill, std::make_shared<ui::Padding>(
                        ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                        std::make_shared<ui::Row>(
                            ui::Children{std::make_shared<core::PersonFace>(face, 40),
                                         std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                                         std::make_shared<ui::Expanded>(texts),
                                         std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt), end})));
        });
    if (in) {
      row->semanticLabel = candidate.label + ", " + words().say("in the ") + words().say(kind);
      row->focusable = false;
    } else {
      row->onTap = [this, key = candidate.key] { toggle(key); };
      row->semanticLabel = candidate.label + (candidate.inApp ? words().say(", on Corvel") : "") +
                           (chosen ? words().say(", chosen") : "");
      row->selected = chosen;
    }
    return ui::keyed("invite-" + candidate.key, row);
  }

  void toggle(const std::string& key) {
    setState([&] {
      auto found = std::find(chosen_.begin(), chosen_.end(), key);
      if (found != chosen_.end())
        chosen_.erase(found);
      else
        chosen_.push_back(key);
    });
  }

  ui::Child sendView(const ShellInk& ink, const InviteSources& sources) {
    const std::vector<InviteCandidate> picked = pickedInvitees(chosen_, sources, typedMemory_);
    const int n = static_cast<int>(picked.size());
    const int t = static_cast<int>(
        std::count_if(picked.begin(), picked.end(), [](const InviteCandidate& c) { return !c.person; }));
    ui::Children parts{footButton(ink, "invite-send", sendButtonWords(n), "send", true, n >= 1 && !sending_,
                                  [this] { send(); })};
    const std::string byText = byTextWords(n, t);
    if (!byText.empty()) {
      auto line = std::make_shared<core::Tr>(byText, ink.text("sm", ink.ink3));
      line->align = ui::TextAlign::center;
      parts.push_back(gap(ink.space(2)));
      parts.push_back(line);
    }
    auto column = std::make_shared<ui::Column>(parts);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

  ui::Child askView(const ShellInk& ink, const InviteSources& sources) {
    const std::vector<InviteCandidate> picked = pickedInvitees(chosen_, sources, typedMemory_);
    std::vector<InviteCandidate> texted;
    for (const InviteCandidate& candidate : picked)
      if (!candidate.person) texted.push_back(candidate);
    const int n = static_cast<int>(picked.size());
    const int t = static_cast<int>(texted.size());
    const bool texts = canText();
    const std::string only = texted.size() == 1 ? texted.front().label : "";
    auto question =
        std::make_shared<ui::Text>(askQuestionWords(t, texts, only), ink.text("md", ink.ink, "bold"));
    auto explanation = std::make_shared<ui::Text>(
        askExplanationWords(n, t, texts, core::Sms::instance().paired()), ink.text("sm", ink.ink2));
    const InviteTarget& target = component().target;
    auto sample = std::make_shared<ui::Text>(inviteText(target.link, inviterName(), target.name),
                                             ink.text("sm", ink.ink));
    sample->options.maxLines = 4;
    sample->options.ellipsis = true;
    ui::BoxDecoration box;
    box.fill = ink.paper;
    box.borderColor = ink.rule;
    box.borderWidth = 1;
    box.radius = ui::Radius::all(ink.tokens->radius("lg"));
    auto back = footButton(ink, "invite-back", words().say("Back"), "", false, !sending_,
                           [this] { setState([&] { asking_ = false; }); });
    auto confirm = footButton(ink, "invite-confirm", confirmWords(t, texts), texts ? "send" : "share-2", true,
                              !sending_, [this] { send(); });
    auto backSlot = std::make_shared<ui::Expanded>(back);
    auto confirmSlot = std::make_shared<ui::Expanded>(confirm);
    confirmSlot->flex = 2;
    auto buttons = std::make_shared<ui::Row>(
        ui::Children{backSlot, std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt), confirmSlot});
    auto column = std::make_shared<ui::Column>(
        ui::Children{ui::keyed("invite-ask", question), gap(ink.space(1)), explanation, gap(ink.space(3)),
                     std::make_shared<ui::DecoratedBox>(
                         box, std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(3)), sample)),
                     gap(ink.space(3)), buttons});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

  base::Task<void> loadContacts() {
    std::weak_ptr<int> alive = life();
    std::optional<std::vector<core::Someone>> loaded;
    bool failed = false;
    try {
      loaded = co_await appInviteContacts();
    } catch (const std::exception&) {
      failed = true;
    }
    if (alive.expired() || !mounted()) co_return;
    setState([&] {
      contacts_ = loaded.value_or(std::vector<core::Someone>{});
      unreadable_ = failed;
    });
  }

  base::Task<void> send() {
    if (sending_ || going_) co_return;
    const InviteSources sources = InviteSources::now(contacts_);
    const std::vector<InviteCandidate> picked = pickedInvitees(chosen_, sources, typedMemory_);
    InviteSplit split = splitInvitees(component().target, picked);
    if (split.empty()) co_return;
    if (!split.texted.empty() && !asking_) {
      setState([&] { asking_ = true; });
      co_return;
    }
    setState([&] {
      going_ = true;
      sending_ = true;
    });
    std::weak_ptr<int> alive = life();
    InviteTarget target = component().target;
    std::function<void()> close = component().close;
    const bool texts = canText();
    try {
      InviteTally tally = co_await deliverInvites(target, std::move(split), texts);
      if (alive.expired() || !mounted()) co_return;
      const InviteReport report = inviteReport(picked, tally);
      if (!report.sent) {
        core::toast(context(), report.text, vendrel::VendrelToastTone::danger);
        setState([&] { sending_ = going_ = asking_ = false; });
        co_return;
      }
      core::toast(context(), report.text,
                  report.warning ? vendrel::VendrelToastTone::warning : vendrel::VendrelToastTone::neutral);
      close();
    } catch (const std::exception& failure) {
      if (alive.expired() || !mounted()) co_return;
      core::toast(context(), std::string("Couldn't send the invites: ") + failure.what(),
                  vendrel::VendrelToastTone::danger);
      setState([&] { sending_ = going_ = asking_ = false; });
    }
  }

  std::vector<std::string> chosen_;
  bool qr_ = false;  // the link is shown as a QR code
  bool asking_ = false, sending_ = false, going_ = false, unreadable_ = false;
  std::string query_;
  std::optional<std::vector<core::Someone>> contacts_;
  std::map<std::string, InviteCandidate> typedMemory_;
  ui::TextEditingController search_;
  core::Notifier::Listening listening_, hearingVoice_;
};

}  // namespace

std::unique_ptr<ui::StateBase> InvitePeopleSheet::createState() const {
  return std::make_unique<InviteSheetState>();
}

void showInvitePeople(ui::BuildContext& context, InviteTarget target, InviteCompose compose) {
  core::showDrawer(context, "invite-people-sheet",
                   [target, compose](ui::BuildContext&, std::function<void()> close) -> ui::Child {
                     return std::make_shared<InvitePeopleSheet>(target, compose, close);
                   });
}

InviteCompose composeInvite(ui::BuildContext& context, std::string subject) {
  if (core::AppShell::maybeOf(context)) {
    return [](const std::string& words) {
      if (core::AppShellState* shell = core::AppShellState::current()) shell->compose(words);
    };
  }
  return [subject](const std::string& words) { shareAside(subject, words); };
}

}  // namespace people
