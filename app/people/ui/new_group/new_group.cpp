#include "app/people/ui/new_group/new_group.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/shell/app_shell.h"
#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/show_choices.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "app/people/service/people_service.h"
#include "base/failure.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_input.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

void offerNewGroupToTheShell() {
  if (!PeopleService::instance().available()) return;
  core::shellPages().newGroup = [](ui::BuildContext&) -> ui::Child {
    return std::make_shared<NewGroupScreen>();
  };
}

namespace {

core::Words& words() {
  return core::Words::instance();
}

class NewGroupState : public ui::State<NewGroupScreen> {
 public:
  void initState() override {
    listening_ = PeopleService::instance().listen([this] {
      if (mounted()) setState();
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    const bool enabled = !chosen_.empty() && !making_;
    auto create = std::make_shared<vendrel::VendrelPressable>(
        [ink, enabled](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
          ui::BoxDecoration shape;
          shape.fill = enabled ? ink.ink : ink.paper2;
          shape.radius = ui::Radius::all(ink.rem(1));
          return std::make_shared<ui::DecoratedBox>(
              shape, std::make_shared<ui::Padding>(
                         ui::EdgeInsets::symmetric(ink.space(3), ink.space(1) + 2),
                         std::make_shared<core::Tr>(
                             "Create", ink.text("sm", enabled ? ink.paper : ink.ink4, "semibold"))));
        });
    if (enabled) create->onTap = [this] { make(); };
    create->focusable = enabled;
    create->semanticLabel = words().say("Create group");

    auto name = std::make_shared<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md,
                                                        vendrel::VendrelInputType::text);
    name->placeholder = words().say("Group name");
    name->semanticLabel = words().say("Group name");
    name->controller = &name_;

    const std::string hint =
        chosen_.empty()
            ? words().say("Choose who is in it. A group is made of friends, and you can add more later.")
            : std::to_string(chosen_.size()) + words().say(" chosen. You will be its admin.");
    ui::Children rows;
    for (const core::E2eState& state : PeopleService::instance().e2eFriends()) {
      if (!state.isFriend()) continue;
      core::Person person;
      if (state.person)
        person = *state.person;
      else
        person.address = state.address;
      rows.push_back(friendRow(ink, person, state.address));
    }
    auto list = std::make_shared<ui::Column>(rows);
    list->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    list->mainAxisSize = ui::MainAxisSize::min;
    auto body = std::make_shared<ui::Column>(ui::Children{
        std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                      ui::keyed("group-name", name)),
        std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
                                      std::make_shared<ui::Text>(hint, ink.text("sm", ink.ink3))),
        std::make_shared<ui::Expanded>(std::make_shared<ui::ScrollView>(list))});
    body->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    auto page = std::make_shared<core::ZelkoPage>("New group", body);
    page->back = true;
    page->actions = {ui::keyed("group-create", create)};
    return page;
  }

 private:
  ui::Child friendRow(const ShellInk& ink, const core::Person& person, const std::string& address) {
    const bool chosen = std::find(chosen_.begin(), chosen_.end(), address) != chosen_.end();
    auto row = std::make_shared<vendrel::VendrelPressable>(
        [ink, person, chosen](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          auto label = std::make_shared<ui::Text>(person.label(), ink.text("md", ink.ink, "medium"));
          label->options.maxLines = 1;
          label->options.ellipsis = true;
          ui::Children lines{label};
          if (person.name)
            lines.push_back(std::make_shared<ui::Text>(person.address, ink.text("sm", ink.ink3)));
          auto texts = std::make_shared<ui::Column>(lines);
          texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
          texts->mainAxisSize = ui::MainAxisSize::min;
          ui::BoxDecoration mark;
          mark.radius = ui::Radius::all(ink.rem(0.75));
          ui::Child inside;
          if (chosen) {
            mark.fill = ink.ink;
            auto check = std::make_shared<vendrel::AppIcon>(core::iconNamed("check"), 14);
            check->color = vendrel::Color{ink.paper.r, ink.paper.g, ink.paper.b, ink.paper.a};
            inside = std::make_shared<ui::Center>(check);
          } else {
            mark.borderColor = ink.ink4;
            mark.borderWidth = 1.5;
          }
          auto tick = std::make_shared<ui::SizedBox>(ink.rem(1.5), ink.rem(1.5),
                                                     std::make_shared<ui::DecoratedBox>(mark, inside));
          ui::BoxDecoration fill;
          if (press.hovered || press.pressed || press.focused) fill.fill = ink.paper2;
          return std::make_shared<ui::DecoratedBox>(
              fill,
              std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                            std::make_shared<ui::Row>(ui::Children{
                                                std::make_shared<core::PersonFace>(person, ink.rem(2.5)),
                                                std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                                                std::make_shared<ui::Expanded>(texts), tick})));
        });
    row->onTap = [this, address] {
      setState([&] {
        auto found = std::find(chosen_.begin(), chosen_.end(), address);
        if (found != chosen_.end())
          chosen_.erase(found);
        else
          chosen_.push_back(address);
      });
    };
    row->semanticLabel = person.label() + ", " + words().say(chosen ? "chosen" : "not chosen");
    row->selected = chosen;
    return ui::keyed("friend-" + address, row);
  }

  base::Task<void> make() {
    if (chosen_.empty() || making_) co_return;
    setState([&] { making_ = true; });
    std::weak_ptr<int> alive = life();
    try {
      MadeGroup group = co_await PeopleService::instance().createGroup(name_.text(), chosen_);
      if (alive.expired() || !mounted()) co_return;
      if (core::AppShellState* shell = core::AppShell::maybeOf(context())) {
        shell->openThread(group.thread, group.others);
      } else if (auto* navigator = ui::Navigator::maybeOf(context())) {
        navigator->maybePop();
      }
    } catch (const zelko::Failure& refusal) {
      if (alive.expired() || !mounted()) co_return;
      setState([&] { making_ = false; });
      core::toast(context(), refusal.what(), vendrel::VendrelToastTone::danger);
    } catch (const std::exception&) {
      if (alive.expired() || !mounted()) co_return;
      setState([&] { making_ = false; });
      core::toast(context(), "Couldn't make the group", vendrel::VendrelToastTone::danger);
    }
  }

  ui::TextEditingController name_;
  std::vector<std::string> chosen_;
  bool making_ = false;
  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> NewGroupScreen::createState() const {
  return std::make_unique<NewGroupState>();
}

}  // namespace people
