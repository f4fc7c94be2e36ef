#include "app/desktop/ui/desk_shell.h"

#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/desktop/ui/desk_settings.h"
#include "app/desktop/ui/launch_splash.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace desktop {

namespace ui = engine::ui;
using vendrel::make;

std::string linkLine(const LinkGlance& link) {
  std::string line;
  if (link.pairingGone)
    line = "Your phone no longer has this pairing";
  else if (link.way == "local")
    line = "Connected over the local network";
  else if (link.way)
    line = "Connected through the relay";
  else
    line = "Waiting for your phone";
  if (link.waiting >= 1)
    line += " · " + std::to_string(link.waiting) + " " + (link.waiting == 1 ? "text" : "texts") + " waiting";
  return line;
}

ui::Child LinkStatus::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const auto ink3 = tokens.color("app-ink-3");
  ui::Child mark;
  if (link.way)
    mark = settings::settingsIcon(*link.way == "local" ? "wifi" : "cloud", 14, ink3);
  else if (link.pairingGone)
    mark = settings::settingsIcon("triangle-alert", 14, tokens.color("warning"));
  else
    mark = settings::settingsIcon("loader-circle", 14, ink3);
  settings::PageTextOptions small;
  small.color = ink3;
  auto line = make<ui::Text>(linkLine(link), settings::pageText(tokens, "xs", small));
  line->options.maxLines = 1;
  line->options.ellipsis = true;
  ui::Children row{mark, make<ui::SizedBox>(tokens.space(2), std::nullopt), make<ui::Expanded>(line)};
  if (link.way) {
    ui::SemanticsProperties sealed;
    sealed.label = "Sealed";
    sealed.role = ui::SemanticsRole::image;
    row.push_back(
        make<ui::Semantics>(sealed, make<ui::ExcludeSemantics>(settings::settingsIcon("lock", 12, ink3))));
  }
  auto bar = make<ui::Row>(std::move(row));
  bar->crossAxisAlignment = ui::CrossAxisAlignment::center;
  return make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(3), tokens.space(1)), bar);
}

ui::Child NothingOpen::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  settings::PageTextOptions title;
  title.color = tokens.color("app-ink-2");
  title.weight = "semibold";
  settings::PageTextOptions note;
  note.color = tokens.color("app-ink-3");
  std::string paired;
  if (link && link->paired)
    paired = "Paired with " + link->phoneName + ". What you send goes through it, sealed between the two.";
  auto pairedText = make<ui::Text>(paired, settings::pageText(tokens, "sm", note));
  pairedText->options.align = ui::TextAlign::center;
  auto column = make<ui::Column>(
      ui::Children{appMark(tokens.lenOf("6rem")), make<ui::SizedBox>(std::nullopt, tokens.space(6)),
                   make<ui::Text>("Choose a conversation", settings::pageText(tokens, "lg", title)),
                   make<ui::SizedBox>(std::nullopt, tokens.space(2)), pairedText});
  column->mainAxisSize = ui::MainAxisSize::min;
  column->crossAxisAlignment = ui::CrossAxisAlignment::center;
  ui::BoxDecoration paper;
  paper.fill = ui::Brush{settings::uiColor(tokens, "vendrel-bg")};
  return make<ui::DecoratedBox>(
      paper, make<ui::Center>(make<ui::Padding>(ui::EdgeInsets::all(tokens.space(6)), column)));
}

namespace {

class DeskShellState : public ui::State<DeskShell> {
 public:
  void initState() override {
    // The empty pane follows the link each time the pane is built.
    auto link = component().parts.link;
    base_ = [link](ui::BuildContext&) -> ui::Child {
      return make<NothingOpen>(link ? link() : std::nullopt);
    };
    core::shellPages().base = base_;
    owner() = this;
    auto made = std::make_shared<DeskSettings>();
    first_ = std::make_shared<const std::function<std::vector<settings::SettingsSection>()>>(
        [made] { return made->first(); });
    after_ = std::make_shared<const std::function<std::vector<settings::SettingsSection>()>>(
        [made] { return made->after(); });
    settings::SettingsSources::add(first_, true);
    settings::SettingsSources::add(after_);
  }

  void dispose() override {
    settings::SettingsSources::remove(first_);
    settings::SettingsSources::remove(after_);
    // Only the shell that put the pane there takes it away: a newer shell may have replaced it.
    if (owner() != this) return;
    owner() = nullptr;
    core::shellPages().base = nullptr;
  }

  ui::Child build(ui::BuildContext&) override {
    auto shell = make<core::AppShell>();
    std::optional<LinkGlance> link = component().parts.link ? component().parts.link() : std::nullopt;
    if (link && link->paired && !link->way) shell->status = make<LinkStatus>(*link);
    return shell;
  }

 private:
  static const DeskShellState*& owner() {
    static const DeskShellState* shell = nullptr;
    return shell;
  }
  std::function<ui::Child(ui::BuildContext&)> base_;
  settings::SettingsSources::Source first_;
  settings::SettingsSources::Source after_;
};

}  // namespace

std::unique_ptr<ui::StateBase> DeskShell::createState() const {
  return std::make_unique<DeskShellState>();
}

}  // namespace desktop
