#include "app/people/ui/contacts/username_friends.h"

#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "base/failure.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

std::string requestLine(const Buddy& buddy) {
  const std::string at = "@" + buddy.username;
  if (buddy.check == "ok") {
    if (!buddy.displayName.empty()) return buddy.bio.empty() ? at : at + " \u00b7 " + buddy.bio;
    return buddy.bio.empty() ? "Wants to be friends" : buddy.bio;
  }
  if (buddy.check == "nobody") return at + ", a username this relay doesn't know";
  if (buddy.check == "other") return at + ", a username the relay gives to someone else";
  return at + ", not checked with the relay yet";
}

namespace {

// Accepts a request; the people service's sentence for a failure is the danger toast, and the request stays.
base::Task<void> accepting(std::weak_ptr<int> alive, ui::BuildContext* context, Buddy buddy) {
  try {
    co_await PeopleService::instance().accept(buddy);
  } catch (const std::exception& failure) {
    if (!alive.expired()) core::toast(*context, failure.what(), vendrel::VendrelToastTone::danger);
  }
}

std::shared_ptr<vendrel::VendrelPressable> pill(const ShellInk& ink, const std::string& label, bool filled,
                                                std::function<void()> onTap) {
  auto pressable = std::make_shared<vendrel::VendrelPressable>(
      [ink, label, filled](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        ui::BoxDecoration shape;
        shape.radius = ui::Radius::all(ink.rem(2.1) / 2);
        if (filled)
          shape.fill = ink.ink;
        else {
          shape.borderColor = ink.rule;
          shape.borderWidth = 1;
        }
        auto text =
            std::make_shared<core::Tr>(label, ink.text("sm", filled ? ink.paper : ink.ink, "semibold"));
        ui::Child body = std::make_shared<ui::SizedBox>(
            std::nullopt, ink.rem(2.1),
            std::make_shared<ui::DecoratedBox>(
                shape, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(3), 0),
                                                     std::make_shared<ui::Center>(text))));
        return std::make_shared<ui::Opacity>(press.pressed ? 0.8 : 1, body);
      });
  pressable->onTap = std::move(onTap);
  pressable->semanticLabel = core::Words::instance().say(label);
  return pressable;
}

std::shared_ptr<ui::Padding> requestRow(const ShellInk& ink, ui::Child face, const std::string& title,
                                        const std::string& line, ui::Children trailing) {
  auto name = std::make_shared<ui::Text>(title, ink.text("md", ink.ink, "medium"));
  name->options.maxLines = 1;
  name->options.ellipsis = true;
  auto second = std::make_shared<core::Tr>(line, ink.text("sm", ink.ink3));
  second->maxLines = 1;
  second->ellipsis = true;
  auto texts = std::make_shared<ui::Column>(ui::Children{name, second});
  texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
  texts->mainAxisSize = ui::MainAxisSize::min;
  ui::Children parts{face, std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                     std::make_shared<ui::Expanded>(texts)};
  for (auto& control : trailing) {
    parts.push_back(std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt));
    parts.push_back(control);
  }
  return std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                       std::make_shared<ui::Row>(parts));
}

ui::Child heading(const ShellInk& ink, const std::string& text) {
  return std::make_shared<ui::Padding>(
      ui::EdgeInsets{ink.space(4), ink.space(3), ink.space(4), ink.space(1)},
      std::make_shared<core::Tr>(text, ink.text("xs", ink.ink3, "semibold")));
}

class UsernameFriendsState : public ui::State<UsernameFriends> {
 public:
  void initState() override {
    listening_ = PeopleService::instance().listen([this] {
      if (mounted()) setState();
    });
  }
  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    PeopleService& service = PeopleService::instance();
    const std::vector<Buddy> requests = service.requests();
    const std::vector<Buddy> asked = service.asked();
    ui::Children rows;
    if (!requests.empty()) {
      rows.push_back(heading(ink, requests.size() == 1 ? "Friend request"
                                                       : core::Words::instance().say("Friend requests") +
                                                             " \u00b7 " + std::to_string(requests.size())));
      for (const Buddy& buddy : requests) {
        const std::string shown = shownName(buddy);
        core::Person person;
        person.address = "@" + shown;
        person.name = shown;
        ui::BuildContext* here = &context;
        std::weak_ptr<int> alive = life();
        ui::Children pills{
            ui::keyed("decline-" + buddy.username,
                      pill(ink, "Decline", false, [buddy] { PeopleService::instance().decline(buddy); })),
            ui::keyed("accept-" + buddy.username, pill(ink, "Accept", true, [alive, here, buddy] {
                        if (!alive.expired()) accepting(alive, here, buddy);
                      }))};
        rows.push_back(ui::keyed("request-" + buddy.username,
                                 requestRow(ink, std::make_shared<core::PersonFace>(person, ink.rem(2.5)),
                                            shown, requestLine(buddy), pills)));
      }
    }
    if (!asked.empty()) {
      rows.push_back(heading(ink, "Waiting for them"));
      for (const Buddy& buddy : asked) {
        ui::BoxDecoration tile;
        tile.fill = ink.paper3;
        tile.radius = ui::Radius::all(ink.rem(1.25));
        auto clock = std::make_shared<vendrel::AppIcon>(core::iconNamed("clock"), 18);
        auto face = std::make_shared<ui::SizedBox>(
            ink.rem(2.5), ink.rem(2.5),
            std::make_shared<ui::DecoratedBox>(tile, std::make_shared<ui::Center>(clock)));
        auto row = std::make_shared<vendrel::VendrelPressable>(
            [ink, face, buddy](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
              ui::BoxDecoration fill;
              if (press.hovered || press.pressed) fill.fill = ink.paper2;
              return std::make_shared<ui::DecoratedBox>(
                  fill, requestRow(ink, face, shownName(buddy), "Friend request sent", {}));
            });
        ui::BuildContext* here = &context;
        auto takeBack = [here, buddy] {
          core::showChoices(
              *here,
              {core::Choice(
                  "Take it back", "x", [buddy] { PeopleService::instance().remove(buddy); }, true)},
              core::Words::instance().say("Take back your request to @") + buddy.username + "?");
        };
        row->onTap = takeBack;
        row->onMenu = takeBack;
        row->semanticLabel = shownName(buddy) + ", " + core::Words::instance().say("Friend request sent");
        rows.push_back(ui::keyed("asked-" + buddy.username, row));
      }
    }
    if (rows.empty()) return std::make_shared<ui::SizedBox>(0.0, 0.0);
    auto column = std::make_shared<ui::Column>(rows);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

 private:
  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> UsernameFriends::createState() const {
  return std::make_unique<UsernameFriendsState>();
}

}  // namespace people
