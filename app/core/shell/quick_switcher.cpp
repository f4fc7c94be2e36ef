#include "app/core/shell/quick_switcher.h"

#include <algorithm>

#include "app/core/shell/shell_ink.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_search_field.h"

namespace core {

namespace ui = engine::ui;

namespace {

class QuickSwitcherState : public ui::State<QuickSwitcher> {
 public:
  void initState() override { rank(); }
  void dispose() override { focus_.unfocus(); }
  void didUpdateComponent(const QuickSwitcher&) override { rank(); }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    const ui::Size screen = ui::MediaData::of(context).size;

    auto field = std::make_shared<vendrel::VendrelSearchField>();
    field->placeholder = Words::instance().say("Jump to a conversation or a place\u2026");
    field->autofocus = true;
    field->controller = &controller_;
    field->focusNode = &focus_;
    field->autocorrect = false;
    field->capitalization = ui::TextCapitalization::none;
    field->semanticControl = "quick-switcher-results";
    field->onChanged = [this](const std::string& text) {
      setState([&] {
        query_ = text;
        rank();
      });
      keepFocus();
    };
    field->onKey = [this](const ui::KeyEvent& event) { return key(event); };
    field->onSubmitted = [this](const std::string&) { run(cursor_); };

    ui::Children rows;
    if (matches_.empty()) {
      rows.push_back(std::make_shared<ui::Padding>(
          ui::EdgeInsets::all(ink.space(4)),
          std::make_shared<Tr>("Nothing by that name", ink.text("sm", ink.ink3))));
    }
    std::string group;
    const size_t shown = std::min(matches_.size(), QuickSwitcher::kShown);
    for (size_t i = 0; i < shown; ++i) {
      const vendrel::CommandMatch& match = matches_[i];
      if (i == 0 || match.command.group != group) {
        group = match.command.group;
        rows.push_back(std::make_shared<ui::Padding>(
            ui::EdgeInsets{ink.space(3), ink.space(2), ink.space(3), ink.space(1)},
            std::make_shared<Tr>(group, ink.text("xs", ink.ink3, "semibold"))));
      }
      rows.push_back(row(ink, match, static_cast<int>(i)));
    }
    auto list = std::make_shared<ui::Column>(rows);
    list->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    list->mainAxisSize = ui::MainAxisSize::min;
    ui::SemanticsProperties listing;
    listing.identifier = "quick-switcher-results";
    listing.container = true;

    auto column = std::make_shared<ui::Column>(
        ui::Children{std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(3)), field),
                     std::make_shared<ui::SizedBox>(std::nullopt, ink.hairline,
                                                    std::make_shared<ui::ColoredBox>(ink.rule)),
                     std::make_shared<ui::Flexible>(
                         std::make_shared<ui::Semantics>(listing, std::make_shared<ui::ScrollView>(list)))});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    ui::BoxDecoration box;
    box.fill = ink.paper2;
    box.radius = ui::Radius::all(ink.tokens->radius("xl"));
    box.borderColor = ink.rule;
    box.borderWidth = ink.hairline;
    box.shadows.push_back({ui::Color{0, 0, 0, 0.22}, {0, 10}, 30});
    const double width = std::min(ink.rem(36), screen.width - 2 * ink.space(4));
    auto panel = std::make_shared<ui::ConstrainedBox>(
        ui::Constraints{width, width, 0,
                        std::max(0.0, std::min(ink.rem(30), screen.height - 2 * ink.space(8)))},
        std::make_shared<ui::DecoratedBox>(box, std::make_shared<ui::ClipRRect>(box.radius, column)));
    auto placed = std::make_shared<ui::Positioned>(std::make_shared<ui::Align>(ui::Alignment{0, -1}, panel));
    placed->left = placed->right = 0.0;
    placed->top = ink.space(8);
    placed->bottom = ink.space(4);

    ui::GestureCallbacks outside;
    outside.onTap = [this] { component().onClose(); };
    auto scrim = std::make_shared<ui::GestureDetector>(outside, std::make_shared<ui::ColoredBox>(ink.scrim),
                                                       ui::HitBehavior::opaque);
    auto stack = std::make_shared<ui::Stack>(ui::Children{ui::Positioned::fill(scrim), placed});
    stack->fit = ui::StackFit::expand;
    ui::SemanticsProperties dialog;
    dialog.role = ui::SemanticsRole::dialog;
    dialog.label = Words::instance().say("Jump to a conversation");
    dialog.container = true;
    return std::make_shared<ui::Semantics>(dialog, stack);
  }

 private:
  // The kit's field rebuilds its editor when its placeholder comes or goes, which drops the keyboard focus;
  // the palette takes it back so typing carries on.
  void keepFocus() {
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (!alive.expired() && mounted() && !focus_.hasPrimaryFocus()) focus_.requestFocus();
    });
  }

  void rank() {
    matches_ = vendrel::matchCommands(component().commands, query_);
    cursor_ = vendrel::firstCommandCursor(matches_);
  }

  ui::KeyResult key(const ui::KeyEvent& event) {
    if (event.type == ui::KeyType::up) return ui::KeyResult::ignored;
    if (event.key == ui::keys::escape) {
      component().onClose();
      return ui::KeyResult::handled;
    }
    if (event.key == ui::keys::down || event.key == ui::keys::up) {
      int delta = event.key == ui::keys::down ? 1 : -1;
      setState([&] { cursor_ = vendrel::moveCommandCursor(matches_, cursor_, delta); });
      return ui::KeyResult::handled;
    }
    if (event.key == ui::keys::enter || event.key == ui::keys::kpEnter) {
      run(cursor_);
      return ui::KeyResult::handled;
    }
    return ui::KeyResult::ignored;
  }

  void run(int index) {
    if (index < 0 || index >= static_cast<int>(matches_.size())) return;
    std::string id = matches_[index].command.id;
    component().onClose();
    component().onRun(id);
  }

  ui::Child row(const ShellInk& ink, const vendrel::CommandMatch& match, int index) {
    const bool chosen = index == cursor_;
    auto pressable = std::make_shared<vendrel::VendrelPressable>(
        [ink, match, chosen](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          auto title = std::make_shared<ui::Text>(match.command.title, ink.text("sm", ink.ink, "medium"));
          title->options.maxLines = 1;
          title->options.ellipsis = true;
          ui::Children line{std::make_shared<ui::Expanded>(title)};
          if (match.command.hint)
            line.push_back(std::make_shared<Tr>(*match.command.hint, ink.text("xs", ink.accent, "semibold")));
          if (match.command.shortcut) {
            line.push_back(std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt));
            line.push_back(std::make_shared<ui::Text>(*match.command.shortcut, ink.text("xs", ink.ink3)));
          }
          ui::BoxDecoration fill;
          if (chosen || press.hovered) fill.fill = ink.paper3;
          fill.radius = ui::Radius::all(ink.tokens->radius("md"));
          return std::make_shared<ui::Padding>(
              ui::EdgeInsets::symmetric(ink.space(1), 0),
              std::make_shared<ui::DecoratedBox>(
                  fill, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(2), ink.space(2)),
                                                      std::make_shared<ui::Row>(line))));
        });
    pressable->onTap = [this, index] { run(index); };
    pressable->semanticLabel = match.command.title;
    pressable->selected = chosen;
    pressable->focusable = false;
    return ui::keyed("switch-" + match.command.id, pressable);
  }

  ui::TextEditingController controller_;
  ui::FocusNode focus_{"quick switcher"};
  std::string query_;
  std::vector<vendrel::CommandMatch> matches_;
  int cursor_ = -1;
};

}  // namespace

std::unique_ptr<ui::StateBase> QuickSwitcher::createState() const {
  return std::make_unique<QuickSwitcherState>();
}

}  // namespace core
