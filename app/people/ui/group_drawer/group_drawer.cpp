#include "app/people/ui/group_drawer/group_drawer.h"

#include <optional>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "app/people/ui/group_drawer/group_words.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_switch.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

namespace {

core::Words& words() {
  return core::Words::instance();
}

vendrel::Color kit(const ui::Color& c) {
  return {c.r, c.g, c.b, c.a};
}

ui::Child gap(double height) {
  return std::make_shared<ui::SizedBox>(std::nullopt, height);
}

class GroupDrawerState : public ui::State<GroupDrawer> {
 public:
  void initState() override {
    nameFocus_.addListener([this] {
      if (!nameFocus_.hasFocus()) saveTitle();
    });
    aboutFocus_.addListener([this] {
      if (!aboutFocus_.hasFocus()) saveAbout();
    });
    load();
  }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    ui::Children column;
    if (details_) {
      column = sections(ink, *details_);
    } else if (problem_) {
      auto text = std::make_shared<ui::Text>(*problem_, ink.text("sm", ink.ink2));
      text->options.align = ui::TextAlign::center;
      column.push_back(
          std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(6)), ui::keyed("group-problem", text)));
    } else {
      column.push_back(loading(ink));
    }
    auto list = std::make_shared<ui::Column>(column);
    list->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    list->mainAxisSize = ui::MainAxisSize::min;
    ui::Children layers{std::make_shared<ui::ScrollView>(
        std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(0, ink.space(4)), list))};
    if (busy_) {
      auto spinner = std::make_shared<ui::Positioned>(ui::keyed(
          "group-busy", std::make_shared<ui::SizedBox>(
                            22, 22, std::make_shared<vendrel::AppIcon>(core::iconNamed("loader"), 22))));
      spinner->top = ink.space(3);
      spinner->right = ink.space(3);
      layers.push_back(spinner);
    }
    auto stack = std::make_shared<ui::Stack>(layers);
    return stack;
  }

 private:
  GroupNetwork& network() { return *component().network; }

  ui::Child loading(const ShellInk& ink) {
    ui::Children bones;
    for (int i = 0; i < 5; ++i) {
      ui::BoxDecoration bone;
      bone.fill = ink.paper3;
      bone.radius = ui::Radius::all(ink.rem(0.5));
      bones.push_back(std::make_shared<ui::Padding>(
          ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
          std::make_shared<ui::SizedBox>(std::nullopt, ink.rem(2),
                                         std::make_shared<ui::DecoratedBox>(bone))));
    }
    ui::SemanticsProperties said;
    said.label = words().say("Loading the group");
    auto column = std::make_shared<ui::Column>(bones);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return ui::keyed("group-loading", std::make_shared<ui::Semantics>(said, column));
  }

  ui::Child sectionTitle(const ShellInk& ink, const std::string& title) {
    return std::make_shared<ui::Padding>(
        ui::EdgeInsets{ink.space(4), ink.space(4), ink.space(4), ink.space(1)},
        std::make_shared<core::Tr>(title, ink.text("sm", ink.ink3, "semibold")));
  }

  ui::Child note(const ShellInk& ink, const std::string& text) {
    return std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
                                         std::make_shared<core::Tr>(text, ink.text("xs", ink.ink3)));
  }

  // A row: icon, title, detail and a trailing control; pressable when `run` is set.
  ui::Child row(const ShellInk& ink, const std::string& key, const std::string& icon,
                const std::string& title, const std::string& detail, std::function<void()> run,
                ui::Child trailing = nullptr, std::optional<ui::Color> titleColor = std::nullopt,
                ui::Child face = nullptr, std::function<void()> menu = nullptr) {
    const bool pressable = static_cast<bool>(run);
    auto made = std::make_shared<vendrel::VendrelPressable>(
        [ink, icon, title, detail, trailing, titleColor, face, pressable](
            ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          ui::Children parts;
          if (face) {
            parts.push_back(face);
            parts.push_back(std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt));
          } else if (!icon.empty()) {
            auto glyph = std::make_shared<vendrel::AppIcon>(core::iconNamed(icon), 18);
            glyph->color = kit(titleColor.value_or(ink.ink2));
            parts.push_back(glyph);
            parts.push_back(std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt));
          }
          auto label =
              std::make_shared<ui::Text>(title, ink.text("md", titleColor.value_or(ink.ink), "medium"));
          label->options.maxLines = 1;
          label->options.ellipsis = true;
          ui::Children lines{label};
          if (!detail.empty()) {
            auto under = std::make_shared<ui::Text>(detail, ink.text("sm", ink.ink3));
            under->options.maxLines = 1;
            under->options.ellipsis = true;
            lines.push_back(under);
          }
          auto texts = std::make_shared<ui::Column>(lines);
          texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
          texts->mainAxisSize = ui::MainAxisSize::min;
          parts.push_back(std::make_shared<ui::Expanded>(texts));
          if (trailing) parts.push_back(trailing);
          ui::BoxDecoration fill;
          if (pressable && (press.pressed || press.hovered || press.focused)) fill.fill = ink.paper3;
          return std::make_shared<ui::DecoratedBox>(
              fill, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                                  std::make_shared<ui::Row>(parts)));
        });
    made->onTap = std::move(run);
    made->onMenu = std::move(menu);
    made->focusable = pressable;
    made->button = pressable;
    made->semanticLabel = detail.empty() ? title : title + ", " + detail;
    return ui::keyed(key, made);
  }

  ui::Child field(const ShellInk& ink, const std::string& key, ui::TextEditingController& controller,
                  ui::FocusNode& focus, const std::string& label, std::optional<std::string> placeholder,
                  std::function<void()> save) {
    auto input = std::make_shared<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md,
                                                         vendrel::VendrelInputType::text);
    input->controller = &controller;
    input->focusNode = &focus;
    input->semanticLabel = words().say(label);
    if (placeholder) input->placeholder = words().say(*placeholder);
    input->capitalization = ui::TextCapitalization::sentences;
    input->onSubmitted = [save](const std::string&) { save(); };
    return std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
                                         ui::keyed(key, input));
  }

  ui::Children sections(const ShellInk& ink, const GroupDetails& details) {
    ui::Children out;
    const GroupNetwork& net = network();
    core::Person groupFace;
    groupFace.address = net.id() + ":" + component().chatId;
    groupFace.name = details.title;
    groupFace.photo = details.picture;
    const bool canPicture = details.mayEdit && details.can(GroupFeature::photo);
    ui::Children faceParts{std::make_shared<core::PersonFace>(groupFace, ink.rem(5))};
    if (canPicture)
      faceParts.push_back(std::make_shared<core::Tr>("Change picture", ink.text("xs", ink.accent)));
    auto faceColumn = std::make_shared<ui::Column>(faceParts);
    faceColumn->mainAxisSize = ui::MainAxisSize::min;
    if (canPicture) {
      auto press = std::make_shared<vendrel::VendrelPressable>(
          [faceColumn](ui::BuildContext&, const vendrel::PressState&) -> ui::Child { return faceColumn; });
      press->onTap = [this] { pictureMenu(); };
      press->semanticLabel = words().say("Change picture");
      out.push_back(
          std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(4)),
                                        std::make_shared<ui::Center>(ui::keyed("group-picture", press))));
    } else {
      out.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(4)),
                                                  std::make_shared<ui::Center>(faceColumn)));
    }

    out.push_back(sectionTitle(ink, "Group"));
    if (!details.mayEdit) out.push_back(note(ink, "Only admins can change this group's details."));
    if (details.can(GroupFeature::title)) {
      out.push_back(note(ink, "Name"));
      if (details.mayEdit)
        out.push_back(
            field(ink, "group-name", name_, nameFocus_, "Group name", std::nullopt, [this] { saveTitle(); }));
      else
        out.push_back(std::make_shared<ui::Padding>(
            ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
            std::make_shared<ui::Text>(details.title, ink.text("md", ink.ink))));
    }
    if (details.can(GroupFeature::description)) {
      out.push_back(note(ink, "Description"));
      if (details.mayEdit) {
        out.push_back(field(ink, "group-about", about_, aboutFocus_, "Group description",
                            "What the group is for", [this] { saveAbout(); }));
      } else {
        const std::string about = details.description.empty() ? words().say("None") : details.description;
        out.push_back(
            std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)),
                                          std::make_shared<ui::Text>(about, ink.text("sm", ink.ink2))));
      }
    }
    if (details.can(GroupFeature::timer)) {
      std::function<void()> run;
      if (details.mayEdit) run = [this] { timerMenu(); };
      out.push_back(row(ink, "group-timer", "clock", words().say("Disappearing messages"),
                        words().say(timerWords(details.timer)), run));
    }

    out.push_back(sectionTitle(ink, membersTitle(details.people.size())));
    if (details.can(GroupFeature::addPeople) && details.mayAdd)
      out.push_back(row(ink, "group-add", "user-plus", words().say("Add people"), "", [this] { addMenu(); }));
    for (const GroupPerson& person : leadersFirst(details.people))
      out.push_back(personRow(ink, details, person, ""));
    if (!details.invited.empty()) {
      out.push_back(sectionTitle(ink, "Invited"));
      for (const GroupPerson& person : details.invited)
        out.push_back(personRow(ink, details, person, "Invited"));
    }
    if (!details.asking.empty()) {
      out.push_back(sectionTitle(ink, "Asking to join"));
      for (const GroupPerson& person : details.asking)
        out.push_back(personRow(ink, details, person, "Asking to join"));
    }

    struct Rule {
      GroupFeature feature;
      const char* key;
      const char* label;
      bool value;
      const char* on;
      const char* off;
    };
    const Rule rules[] = {
        {GroupFeature::announcementsOnly, "group-rule-send", "Only admins can send messages",
         details.announcementsOnly, "Only admins can send messages", "Everyone can send messages"},
        {GroupFeature::editInfoRule, "group-rule-edit", "Only admins can edit the group",
         details.editInfoAdminsOnly, "Only admins can edit the group", "Everyone can edit the group"},
        {GroupFeature::addPeopleRule, "group-rule-add", "Only admins can add people",
         details.addPeopleAdminsOnly, "Only admins can add people", "Everyone can add people"},
    };
    bool anyRule = false;
    for (const Rule& rule : rules)
      anyRule = anyRule || details.can(rule.feature);
    if (anyRule) {
      out.push_back(sectionTitle(ink, "Who can"));
      if (!details.mayChangeRules) out.push_back(note(ink, "Only admins can change these."));
      for (const Rule& rule : rules) {
        if (!details.can(rule.feature)) continue;
        auto toggle = std::make_shared<vendrel::VendrelSwitch>(rule.value);
        toggle->disabled = !details.mayChangeRules;
        toggle->semanticLabel = words().say(rule.label);
        const GroupFeature feature = rule.feature;
        const std::string on = rule.on, off = rule.off;
        toggle->onChanged = [this, feature, on, off](bool value) {
          GroupChange change;
          if (feature == GroupFeature::announcementsOnly) change.announcementsOnly = value;
          if (feature == GroupFeature::editInfoRule) change.editInfoAdminsOnly = value;
          if (feature == GroupFeature::addPeopleRule) change.addPeopleAdminsOnly = value;
          apply(change, value ? on : off);
        };
        out.push_back(row(ink, rule.key, "", words().say(rule.label), "", nullptr,
                          ui::keyed(std::string(rule.key) + "-switch", toggle)));
      }
    }

    out.push_back(gap(ink.space(3)));
    if (details.can(GroupFeature::inviteLink) && details.inviteLink) {
      const std::string link = *details.inviteLink;
      out.push_back(row(ink, "group-copy-link", "link", words().say("Copy invite link"), link, [this, link] {
        root().host().setClipboardText(link);
        core::toast(context(), "Invite link copied");
      }));
    }
    if (details.can(GroupFeature::leave)) {
      const ui::Color red = [&] {
        const vendrel::Color c = ink.tokens->colorOf("#dd3a30");
        return ui::Color{c.r, c.g, c.b, c.a};
      }();
      out.push_back(row(
          ink, "group-leave", "log-out", words().say("Leave the group"), "", [this] { leaveMenu(); }, nullptr,
          red));
    }
    out.push_back(gap(ink.space(4)));
    return out;
  }

  ui::Child personRow(const ShellInk& ink, const GroupDetails& details, const GroupPerson& person,
                      const std::string& note) {
    core::Person face;
    face.address = network().id() + ":" + person.id;
    face.name = person.name;
    const bool pressable = details.mayMakeAdmins || details.mayRemove || person.secondary.has_value();
    std::function<void()> run;
    if (pressable) run = [this, person] { personMenu(person); };
    const std::string title = person.name + (person.me ? words().say(" (you)") : "");
    return row(ink, "group-person-" + person.id, "", title, personDetail(person, note), run, nullptr,
               std::nullopt, std::make_shared<core::PersonFace>(face, 32), run);
  }

  // ---- menus ----

  void pictureMenu() {
    std::vector<core::Choice> choices;
    choices.emplace_back("Choose a picture", "image", [this] { choosePicture(); });
    if (details_ && details_->picture)
      choices.emplace_back(
          "Remove the picture", "trash-2",
          [this] {
            GroupChange change;
            change.picture = "";
            apply(change, "Picture removed");
          },
          true);
    core::showChoices(context(), std::move(choices), words().say("The group's picture"));
  }

  base::Task<void> choosePicture() {
    std::weak_ptr<int> alive = life();
    std::vector<std::string> picked = co_await core::Sms::instance().pickImages();
    if (picked.empty() || alive.expired() || !mounted()) co_return;
    std::string path;
    try {
      std::string first = picked.front();
      path = co_await core::Sms::instance().cacheCopy(std::move(first));
    } catch (const std::exception& failure) {
      if (!alive.expired() && mounted())
        core::toast(context(), "Couldn't use that picture: " + failureWords(failure.what()),
                    vendrel::VendrelToastTone::danger);
      co_return;
    }
    if (alive.expired() || !mounted()) co_return;
    GroupChange change;
    change.picture = path;
    apply(change, "Picture changed");
  }

  void timerMenu() {
    std::vector<core::Choice> choices;
    for (const TimerChoice& choice : timerChoices()) {
      const int seconds = choice.seconds;
      choices.emplace_back(choice.label, details_ && details_->timer == seconds ? "check" : "clock",
                           [this, seconds] {
                             GroupChange change;
                             change.timer = seconds;
                             apply(change, timerToast(seconds));
                           });
    }
    core::showChoices(context(), std::move(choices),
                      words().say("Messages sent after this disappear for everyone after"));
  }

  void addMenu() {
    if (!details_) return;
    const std::vector<core::InboxContact> candidates = addCandidates(*details_, network().contacts());
    if (candidates.empty()) {
      core::toast(context(), "Everyone in your " + network().name() + " contacts is in this group already");
      return;
    }
    std::vector<core::Choice> choices;
    for (const core::InboxContact& contact : candidates) {
      const std::string id = contact.user, name = contact.name;
      core::Choice choice(name, "user-plus", [this, id, name] {
        GroupChange change;
        change.add = {id};
        apply(change, name + " added");
      });
      if (contact.handle)
        choice.hint = *contact.handle;
      else if (contact.number)
        choice.hint = *contact.number;
      choices.push_back(std::move(choice));
    }
    core::showChoices(context(), std::move(choices), "Add to " + details_->title);
  }

  void personMenu(const GroupPerson& person) {
    if (!details_) return;
    const GroupDetails& details = *details_;
    const bool other = !person.me && !person.owner;
    std::vector<core::Choice> choices;
    const std::string id = person.id, name = person.name;
    if (details.can(GroupFeature::admins) && details.mayMakeAdmins && other) {
      if (person.admin) {
        choices.emplace_back("Remove as admin", "user-minus", [this, id, name] {
          GroupChange change;
          change.unmakeAdmin = {id};
          apply(change, name + " is no longer an admin");
        });
      } else {
        choices.emplace_back("Make admin", "crown", [this, id, name] {
          GroupChange change;
          change.makeAdmin = {id};
          apply(change, name + " is an admin");
        });
      }
    }
    if (details.can(GroupFeature::removePeople) && details.mayRemove && other) {
      choices.emplace_back(
          "Remove from the group", "user-x",
          [this, id, name] {
            GroupChange change;
            change.remove = {id};
            apply(change, name + " removed");
          },
          true);
    }
    if (person.secondary) {
      const std::string text = *person.secondary;
      choices.emplace_back("Copy " + text, "copy", [this, text] { root().host().setClipboardText(text); });
    }
    if (choices.empty()) return;
    core::showChoices(context(), std::move(choices), person.name);
  }

  void leaveMenu() {
    if (!details_) return;
    const std::string title = details_->title;
    std::vector<core::Choice> choices;
    choices.emplace_back(
        "Leave the group", "log-out",
        [this, title] {
          GroupChange change;
          change.leave = true;
          apply(change, "You left " + title);
        },
        true);
    core::showChoices(
        context(), std::move(choices),
        "Leave " + title + "? You won't get its messages, and someone in it would have to add you back.");
  }

  // ---- saving ----

  void saveTitle() {
    if (!details_) return;
    GroupChange change = titleChange(*details_, name_.text());
    if (change.isEmpty()) return;
    const std::string toast = "Named " + *change.title;
    apply(change, toast);
  }

  void saveAbout() {
    if (!details_) return;
    GroupChange change = aboutChange(*details_, about_.text());
    if (change.isEmpty()) return;
    apply(change, change.description->empty() ? "Description removed" : "Description saved");
  }

  base::Task<void> load() {
    std::weak_ptr<int> alive = life();
    try {
      std::string chat = component().chatId;
      std::optional<GroupDetails> details = co_await component().network->groupDetails(std::move(chat));
      if (alive.expired() || !mounted()) co_return;
      setState([&] {
        if (details) {
          keep(std::move(*details));
        } else {
          problem_ = "This isn't a group " + network().name() + " lets Corvel change.";
        }
      });
    } catch (const std::exception& failure) {
      if (alive.expired() || !mounted()) co_return;
      const std::string text = failureWords(failure.what());
      setState([&] { problem_ = text; });
    }
  }

  void keep(GroupDetails details) {
    details_ = std::move(details);
    name_.setText(details_->title);
    about_.setText(details_->description);
  }

  base::Task<void> apply(GroupChange change, std::string toast) {
    if (busy_ || change.isEmpty()) co_return;
    setState([&] { busy_ = true; });
    std::weak_ptr<int> alive = life();
    std::shared_ptr<GroupNetwork> net = component().network;
    std::function<void()> close = component().close;
    const bool leaving = change.leave;
    try {
      std::string chat = component().chatId;
      std::optional<GroupDetails> details = co_await net->changeGroup(std::move(chat), std::move(change));
      if (alive.expired() || !mounted()) co_return;
      if (leaving || !details) {
        core::toast(context(), toast);
        busy_ = false;
        close();
        co_return;
      }
      setState([&] {
        keep(std::move(*details));
        busy_ = false;
      });
      core::toast(context(), toast);
    } catch (const std::exception& failure) {
      if (alive.expired() || !mounted()) co_return;
      core::toast(context(), "Couldn't change the group: " + failureWords(failure.what()),
                  vendrel::VendrelToastTone::danger);
      setState([&] { busy_ = false; });
    }
  }

  std::optional<GroupDetails> details_;
  std::optional<std::string> problem_;
  bool busy_ = false;
  ui::TextEditingController name_, about_;
  ui::FocusNode nameFocus_{"group name"}, aboutFocus_{"group description"};
};

}  // namespace

std::unique_ptr<ui::StateBase> GroupDrawer::createState() const {
  return std::make_unique<GroupDrawerState>();
}

void showGroupDrawer(ui::BuildContext& context, std::shared_ptr<GroupNetwork> network, std::string chatId) {
  core::showDrawer(context, "group-drawer",
                   [network, chatId](ui::BuildContext&, std::function<void()> close) -> ui::Child {
                     return std::make_shared<GroupDrawer>(network, chatId, close);
                   });
}

}  // namespace people
