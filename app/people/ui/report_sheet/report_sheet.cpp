#include "app/people/ui/report_sheet/report_sheet.h"

#include <chrono>

#include "app/core/shell/app_shell.h"
#include "app/core/shell/drawer_head.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/shell/shrink_wrap_scroll.h"
#include "app/core/state/app_state.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "base/failure.h"
#include "base/json.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_switch.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

bool ReportTarget::isMessage() const {
  for (const ReportedMessage& message : context) {
    if (message.reported) return true;
  }
  return false;
}

std::string ReportTarget::whereWords() const {
  if (kind == "space") return where.empty() ? "A space" : where;
  if (kind == "chat") return where.empty() ? "A chat" : "Chat with " + where;
  return "Their profile";
}

const std::vector<ReportReason>& reportReasons() {
  static const std::vector<ReportReason> reasons = {
      {"spam", "Spam", "Unwanted ads, scams or the same message again and again"},
      {"harassment", "Harassment", "Threats, bullying or hateful words"},
      {"impersonation", "Impersonation", "Pretending to be someone they aren't"},
      {"illegal", "Illegal content", "Something against the law"},
      {"other", "Something else", "Say what in the note"},
  };
  return reasons;
}

void recordReport(core::AppState& state, const std::string& id, const std::string& kind,
                  const std::string& reason, const std::string& who, const std::string& where,
                  std::int64_t at, bool blocked) {
  base::Json made = base::Json::parse(state.choice("reports_made", "[]"), nullptr, false);
  if (!made.is_array()) made = base::Json::array();
  base::Json entry = {{"id", id},       {"kind", kind}, {"reason", reason},  {"who", who},
                      {"where", where}, {"at", at},     {"blocked", blocked}};
  made.insert(made.begin(), entry);
  while (made.size() > 100)
    made.erase(made.end() - 1);
  state.set("reports_made", made.dump());
}

namespace {

core::Words& words() {
  return core::Words::instance();
}

constexpr size_t kNoteLimit = 1000;

class ReportFormState : public ui::State<ReportForm> {
 public:
  void initState() override {
    noteListener_ = note_.addListener([this] {
      // Longer notes are cut as they are typed.
      if (note_.text().size() > kNoteLimit) note_.setText(note_.text().substr(0, kNoteLimit));
    });
  }
  void dispose() override { note_.removeListener(noteListener_); }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    const ReportTarget& target = component().target;
    ui::Children rows;
    auto heading = [&](const std::string& text) {
      rows.push_back(std::make_shared<ui::Padding>(
          ui::EdgeInsets{ink.space(4), ink.space(3), ink.space(4), ink.space(1)},
          std::make_shared<core::Tr>(text, ink.text("xs", ink.ink3, "semibold"))));
    };
    auto note = [&](const std::string& text) {
      rows.push_back(
          std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
                                        std::make_shared<core::Tr>(text, ink.text("sm", ink.ink3))));
    };
    auto row = [&](const std::string& key, ui::Child lead, const std::string& title,
                   const std::string& detail, std::function<void()> onTap, bool dim) {
      auto pressable = std::make_shared<vendrel::VendrelPressable>(
          [ink, lead, title, detail, dim](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
            auto lines = std::make_shared<ui::Column>(
                ui::Children{std::make_shared<core::Tr>(title, ink.text("md", ink.ink, "medium")),
                             std::make_shared<core::Tr>(detail, ink.text("sm", ink.ink3))});
            lines->crossAxisAlignment = ui::CrossAxisAlignment::start;
            lines->mainAxisSize = ui::MainAxisSize::min;
            ui::BoxDecoration fill;
            if (!dim && (press.hovered || press.pressed || press.focused)) fill.fill = ink.paper3;
            ui::Child body = std::make_shared<ui::DecoratedBox>(
                fill, std::make_shared<ui::Padding>(
                          ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                          std::make_shared<ui::Row>(
                              ui::Children{lead, std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                                           std::make_shared<ui::Expanded>(lines)})));
            return std::make_shared<ui::Opacity>(dim ? 0.5 : 1, body);
          });
      if (!dim) pressable->onTap = std::move(onTap);
      pressable->focusable = !dim;
      pressable->semanticLabel = words().say(title);
      rows.push_back(ui::keyed(key, pressable));
    };
    auto icon = [&](const std::string& name, ui::Color color) {
      auto glyph = std::make_shared<vendrel::AppIcon>(core::iconNamed(name), 20);
      glyph->color = vendrel::Color{color.r, color.g, color.b, color.a};
      return glyph;
    };

    heading("Why?");
    for (const ReportReason& reason : reportReasons()) {
      const bool chosen = reason_ == reason.code;
      row(
          std::string("report-reason-") + reason.code,
          icon(chosen ? "circle-check" : "circle", chosen ? ink.accent : ink.ink4), reason.label, reason.hint,
          [this, code = std::string(reason.code)] { setState([&] { reason_ = code; }); }, sending_);
    }
    heading("Anything to add?");
    auto field = std::make_shared<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md,
                                                         vendrel::VendrelInputType::text);
    field->controller = &note_;
    field->placeholder = words().say("A note for the reviewer (optional)");
    field->semanticLabel = words().say("Note");
    rows.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
                                                 ui::keyed("report-note", field)));
    if (target.isMessage()) {
      heading("What goes with it");
      note(
          "The relay can't read your chats, so the message and a few either side go with the report, sealed "
          "for the reviewer alone.");
      for (size_t i = 0; i < target.context.size(); ++i) {
        const ReportedMessage& message = target.context[i];
        std::string text = message.text.empty()        ? "(no words: a picture, a file or a sticker)"
                           : message.text.size() > 160 ? message.text.substr(0, 160) + "\u2026"
                                                       : message.text;
        row("report-context-" + std::to_string(i),
            icon(message.reported ? "flag" : "message-circle", message.reported ? ink.danger : ink.ink4),
            message.mine ? "You" : message.senderName, text, nullptr, false);
      }
    }
    if (canBlock()) {
      heading("");
      auto toggle = std::make_shared<vendrel::VendrelSwitch>(alsoBlock_);
      toggle->onChanged = [this](bool on) { setState([&] { alsoBlock_ = on; }); };
      toggle->disabled = sending_;
      toggle->semanticLabel = words().say("Also block them");
      auto lines = std::make_shared<ui::Column>(
          ui::Children{std::make_shared<ui::Text>(words().say("Also block") + " " + target.shown(),
                                                  ink.text("md", ink.ink, "medium")),
                       std::make_shared<core::Tr>(
                           "Ends being friends; their friend requests and messages to you are dropped.",
                           ink.text("sm", ink.ink3))});
      lines->crossAxisAlignment = ui::CrossAxisAlignment::start;
      lines->mainAxisSize = ui::MainAxisSize::min;
      rows.push_back(std::make_shared<ui::Padding>(
          ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
          std::make_shared<ui::Row>(
              ui::Children{std::make_shared<ui::Expanded>(lines), ui::keyed("report-block", toggle)})));
    }
    heading("");
    row(
        "report-send", icon("send", ink.ink), sending_ ? "Sending\u2026" : "Send report",
        reason_.empty() ? "Choose why first." : "It goes to the Corvel reviewer.", [this] { send(); },
        reason_.empty() || sending_);
    note(
        "Sealed on this device to the reviewer's key: nobody else, the relay included, can open it. The "
        "person isn't told who reported them.");

    auto column = std::make_shared<ui::Column>(rows);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return ui::keyed("report-drawer", column);
  }

 private:
  bool canBlock() const {
    const ReportTarget& target = component().target;
    if (target.id.empty()) return false;
    for (const Buddy& buddy : PeopleService::instance().blocked()) {
      if (buddy.id == target.id) return false;
    }
    return true;
  }

  base::Task<void> send() {
    if (sending_ || reason_.empty()) co_return;
    const ReportTarget target = component().target;
    AbuseReport report;
    report.kind = target.isMessage() ? "message" : "person";
    report.reason = reason_;
    const std::string& text = note_.text();
    size_t first = text.find_first_not_of(" \t\n");
    report.note =
        first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
    report.whoId = target.id;
    report.whoUsername = target.username;
    report.whoName = target.name;
    report.whereKind = target.kind;
    report.where = target.where;
    if (target.isMessage()) report.context = target.context;
    report.by = PeopleService::instance().ownUsername().value_or("");
    report.at = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    setState([&] { sending_ = true; });
    std::weak_ptr<int> alive = life();
    // The sheet stands in the window's overlay, above the settings' scope; the shell's reach them.
    core::AppState* state = core::AppState::maybeOf(context());
    if (!state && core::AppShellState::current())
      state = core::AppState::maybeOf(core::AppShellState::current()->context());
    try {
      std::string id = co_await PeopleService::instance().sendReport(report);
      bool blocked = false;
      if (alsoBlock_ && canBlock()) {
        try {
          // A named person, not a temporary: GCC 12 frees temporaries inside a co_await twice.
          Buddy person;
          person.id = target.id;
          person.username = target.username;
          person.displayName = target.name;
          co_await PeopleService::instance().block(person);
          blocked = true;
        } catch (const std::exception&) {
          // The report went out all the same.
        }
      }
      if (state)
        recordReport(*state, id, report.kind, report.reason, target.shown(), target.whereWords(), report.at,
                     blocked);
      if (alive.expired()) co_return;
      std::string done =
          blocked      ? words().say("Reported, and") + " " + target.shown() + " " + words().say("is blocked")
          : alsoBlock_ ? words().say("Reported. Couldn't block them just now.")
                       : words().say("Reported. Thank you.");
      core::toast(context(), done);
      component().close();
    } catch (const zelko::Failure& failure) {
      if (alive.expired()) co_return;
      setState([&] { sending_ = false; });
      core::toast(context(), failure.what(), vendrel::VendrelToastTone::danger);
    } catch (const std::exception& failure) {
      if (alive.expired()) co_return;
      setState([&] { sending_ = false; });
      core::toast(context(), words().say("Couldn't send the report:") + " " + failure.what(),
                  vendrel::VendrelToastTone::danger);
    }
  }

  ui::TextEditingController note_;
  int noteListener_ = 0;
  std::string reason_;
  bool alsoBlock_ = false;
  bool sending_ = false;
};

}  // namespace

std::unique_ptr<ui::StateBase> ReportForm::createState() const {
  return std::make_unique<ReportFormState>();
}

void showReportSheet(ui::BuildContext& context, const ReportTarget& target) {
  core::showDrawer(
      context, "report-sheet", [target](ui::BuildContext& here, std::function<void()> close) -> ui::Child {
        const ShellInk ink = ShellInk::of(here);
        auto head = std::make_shared<core::DrawerHead>(
            target.isMessage() ? words().say("Report message") : words().say("Report") + " " + target.shown(),
            "report-close");
        head->subtitle = words().say("Only the Corvel reviewer can read it");
        head->onClose = close;
        auto column =
            std::make_shared<ui::Column>(ui::Children{head, std::make_shared<ReportForm>(target, close)});
        column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
        column->mainAxisSize = ui::MainAxisSize::min;
        return std::make_shared<ui::ConstrainedBox>(
            ui::Constraints{0, ui::kInfinity, 0, ui::MediaData::of(here).size.height - ink.space(8)},
            std::make_shared<core::ShrinkWrapScroll>(column));
      });
}

}  // namespace people
