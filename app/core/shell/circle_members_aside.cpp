#include "app/core/shell/circle_members_aside.h"

#include "app/core/shell/icon_tap.h"
#include "app/core/shell/nav_rail.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"

namespace core {

namespace ui = engine::ui;

double CircleMembersAside::widthOf(const vendrel::Tokens& tokens) {
  return ShellInk::of(tokens).rem(17);
}

CircleMembersAside::MembersList& CircleMembersAside::membersList() {
  static MembersList list;
  return list;
}

ui::Child CircleMembersAside::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  const ui::MediaData& media = ui::MediaData::of(context);
  auto title = std::make_shared<Tr>("Members", ink.text("lg", ink.ink, "bold"));
  title->maxLines = 1;
  auto button = [&](const std::string& key, const std::string& icon, const std::string& label,
                    std::function<void()> run) {
    auto tap = std::make_shared<IconTap>(icon, label, std::move(run), 17);
    tap->box = ink.rem(2.25);
    tap->color = ink.ink;
    return ui::keyed(key, tap);
  };
  auto head = std::make_shared<ui::Padding>(
      ui::EdgeInsets{NavPill::inset(ink), media.padding.top + ink.space(2), ink.space(2), ink.space(2)},
      std::make_shared<ui::Row>(
          ui::Children{std::make_shared<ui::Expanded>(title),
                       button("members-add-people", "user-plus", "Add people", onAddPeople),
                       button("members-close", "x", "Close", onClose)}));
  ui::BoxDecoration rule;
  rule.fill = ink.rule;
  ui::Child list = membersList() ? membersList()(context, seed) : nullptr;
  auto column = std::make_shared<ui::Column>(ui::Children{
      head,
      std::make_shared<ui::SizedBox>(std::nullopt, ink.hairline, std::make_shared<ui::DecoratedBox>(rule)),
      std::make_shared<ui::Expanded>(list ? list
                                          : std::make_shared<ui::SizedBox>(std::nullopt, std::nullopt))});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  ui::BoxDecoration ground;
  ground.fill = ink.dark ? ink.bg : ink.paper2;
  ui::SemanticsProperties said;
  said.label = Words::instance().say("Members");
  said.role = ui::SemanticsRole::group;
  return ui::keyed("circle-members-aside",
                   std::make_shared<ui::Semantics>(said, std::make_shared<ui::DecoratedBox>(ground, column)));
}

}  // namespace core
