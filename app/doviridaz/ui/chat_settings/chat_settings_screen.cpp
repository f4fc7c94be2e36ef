#include "app/doviridaz/ui/chat_settings/chat_settings_screen.h"

#include "app/core/shell/show_choices.h"
#include "app/doviridaz/ui/chat_settings/background_preview.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_model.h"
#include "app/doviridaz/ui/chat_settings/group_members.h"
#include "app/doviridaz/ui/parts/avatar.h"
#include "app/looks/app_state_choices.h"
#include "app/looks/bubble_colors.h"
#include "app/looks/chat_background.h"
#include "app/people/ui/blocking/blocking.h"
#include "app/people/ui/safety_number/safety_number.h"
#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "engine/ui/layout.h"
#include "engine/ui/lazy_list.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_color_picker.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_switch.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

settings::PageTextOptions weighted(std::string weight) {
  settings::PageTextOptions options;
  options.weight = std::move(weight);
  return options;
}

settings::PageTextOptions coloured(vendrel::Color color) {
  settings::PageTextOptions options;
  options.color = color;
  return options;
}

class ChatSettingsScreenState : public ui::State<ChatSettingsScreen> {
 public:
  void initState() override {
    const auto& c = component();
    model_ = std::make_unique<ChatSettingsModel>(*c.sms, *c.state, c.thread, c.people);
    model_->useGroups(*c.groups);
    model_->usePeople(*c.chatPeople);
    admin_ = std::make_unique<GroupAdmin>(*c.groups);
    auto alive = life();
    admin_->onToast = [this, alive](std::string text, bool danger) {
      if (alive.expired()) return;
      toast_ = {std::move(text), danger};
      setState();
    };
    groupsChanged_ = c.groups->listen([this, alive] {
      if (!alive.expired()) setState();
    });
    peopleChanged_ = c.chatPeople->listen([this, alive] {
      if (!alive.expired() && model_) model_->load();
    });
    model_->onChange = [this, alive] {
      if (!alive.expired()) setState();
    };
    model_->onToast = [this, alive](std::string text, bool danger) {
      if (alive.expired()) return;
      toast_ = {std::move(text), danger};
      setState();
    };
    model_->copy = [this](const std::string& text) { root().host().setClipboardText(text); };
  }
  void dispose() override {
    groupsChanged_.cancel();
    peopleChanged_.cancel();
    admin_.reset();
    model_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    ui::Children parts{header(tokens)};
    const auto bound = model_->appGroup();
    if (bound) {
      if (bound->amAdmin()) parts.push_back(appGroupNameSection(*bound));
      parts.push_back(membersSection(*bound));
    } else {
      if (model_->showsPhoneGroupName()) parts.push_back(groupNameSection());
      parts.push_back(peopleSection());
    }
    parts.push_back(lookSection(tokens));
    if (model_->showsPrivacy()) {
      if (auto privacy = privacySection()) parts.push_back(privacy);
    }
    parts.push_back(conversationSection());
    std::vector<ui::Sliver> slivers;
    for (auto& part : parts)
      slivers.push_back(ui::Sliver::box(
          make<ui::Padding>(ui::EdgeInsets{tokens.space(4), 0, tokens.space(4), tokens.space(5)}, part)));
    if (toast_) {
      auto style = settings::pageText(tokens, "sm", {});
      if (toast_->second) style.color = vendrel::toUi(settings::AppColors::danger(tokens));
      auto line = make<ui::Text>(toast_->first, style);
      line->key = ui::Key("chat-settings-toast");
      slivers.insert(slivers.begin() + 1,
                     ui::Sliver::box(make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(4), 0), line)));
    }
    auto title = make<ui::Text>("Conversation settings", settings::pageText(tokens, "lg", weighted("bold")));
    auto column =
        make<ui::Column>(ui::Children{make<ui::Padding>(ui::EdgeInsets::all(tokens.space(4)), title),
                                      make<ui::Expanded>(make<ui::LazyList>(list_, std::move(slivers)))});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    return make<ui::ColoredBox>(vendrel::toUi(tokens.color("app-paper")), column);
  }

 private:
  ui::Child header(const vendrel::Tokens& tokens) {
    auto face = make<Avatar>(component().people, tokens.lenOf("4.5rem"));
    face->sms = component().sms;
    ui::Children lines{ui::keyed(ui::Key("chat-settings-avatar"), face),
                       make<ui::SizedBox>(std::nullopt, tokens.space(2)),
                       make<ui::Text>(model_->title(), settings::pageText(tokens, "xl", weighted("bold")))};
    if (auto sealed = model_->sealedLine()) {
      auto ink3 = tokens.color("app-ink-3");
      auto line = make<ui::Row>(
          ui::Children{settings::settingsIcon("lock", 13, ink3), make<ui::SizedBox>(4.0, std::nullopt),
                       make<ui::Text>(*sealed, settings::pageText(tokens, "sm", coloured(ink3)))});
      line->mainAxisSize = ui::MainAxisSize::min;
      lines.push_back(line);
    }
    auto column = make<ui::Column>(lines);
    column->mainAxisSize = ui::MainAxisSize::min;
    column->crossAxisAlignment = ui::CrossAxisAlignment::center;
    return make<ui::Center>(column);
  }

  // The name field of a group; `save` stores a name the user typed.
  ui::Child nameField(const std::string& stored, std::function<void(const std::string&)> save) {
    auto field = make<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md, vendrel::VendrelInputType::text);
    field->value = stored;
    field->placeholder = model_->namePlaceholder();
    field->semanticLabel = "Group name";
    field->onChanged = [this](const std::string& text) { typedName_ = text; };
    field->onSubmitted = [save](const std::string& text) { save(text); };
    field->onBlur = [this, save] {
      if (typedName_) save(*typedName_);
    };
    // A new stored name starts the field again with it.
    field->key = ui::Key("group-name-" + stored);
    return make<settings::SettingRowBox>(field);
  }

  ui::Child groupNameSection() {
    auto field = nameField(model_->storedName(), [this](const std::string& text) { model_->saveName(text); });
    auto section = make<settings::PaneSection>("Group name", ui::Children{field});
    section->note = model_->groupNameNote();
    return section;
  }

  ui::Child appGroupNameSection(const Group& group) {
    auto field = nameField(group.name, [this](const std::string& text) { model_->saveGroupName(text); });
    auto section = make<settings::PaneSection>("Group name", ui::Children{field});
    section->note = "Everyone in the group sees this name.";
    section->key = ui::Key("app-group-name");
    return section;
  }

  void ask(const ChoiceSheet& sheet) {
    std::vector<core::Choice> choices;
    for (const auto& choice : sheet.choices)
      choices.emplace_back(choice.label, choice.icon, choice.action, choice.destructive);
    core::showChoices(context(), std::move(choices), sheet.title);
  }

  ui::Child membersSection(const Group& group) {
    ui::Children rows;
    for (const auto& member : memberRows(group)) {
      auto row = make<settings::SettingRow>(member.title);
      row->icon = settings::settingsIcon(member.icon);
      if (member.admin) row->value = "Admin";
      if (member.detail) row->detail = *member.detail;
      if (member.pressable) {
        const std::string memberId = member.memberId;
        row->onPress = [this, memberId] {
          auto now = model_->appGroup();
          if (!now) return;
          if (const auto* found = now->member(memberId)) ask(admin_->memberMenu(*now, *found));
        };
        row->onMenu = row->onPress;
      }
      row->key = ui::Key("member-" + member.memberId);
      rows.push_back(row);
    }
    if (group.amAdmin()) {
      auto add = make<settings::SettingRow>("Add people");
      add->icon = settings::settingsIcon("user-plus");
      add->onPress = [this] {
        if (auto now = model_->appGroup())
          if (auto sheet = admin_->addPeople(*now)) ask(*sheet);
      };
      add->key = ui::Key("group-add-people");
      rows.push_back(add);
    }
    if (!group.gone) {
      auto leave = make<settings::SettingRow>("Leave group");
      leave->icon = settings::settingsIcon("log-out");
      leave->onPress = [this] {
        if (auto now = model_->appGroup()) ask(admin_->leaveSheet(*now));
      };
      leave->key = ui::Key("group-leave");
      rows.push_back(leave);
    }
    auto section = make<settings::PaneSection>(membersTitle(group), rows);
    section->note = membersNote(group);
    section->key = ui::Key("group-members");
    return section;
  }

  ui::Child peopleSection() {
    ui::Children rows;
    for (const auto& person : model_->peopleRows()) {
      auto row = make<settings::SettingRow>(person.title);
      row->icon = settings::settingsIcon("copy");
      if (person.detail) row->detail = *person.detail;
      row->onPress = [this, person] { model_->pressPerson(person); };
      rows.push_back(row);
    }
    return make<settings::PaneSection>(model_->peopleTitle(), rows);
  }

  ui::Child lookSection(const vendrel::Tokens& tokens) {
    auto background = make<settings::SettingRow>("Chat background");
    background->icon = settings::settingsIcon("image");
    background->value = model_->backgroundLabel();
    if (component().pickBackground)
      background->onPress = [this] { component().pickBackground(component().thread); };
    background->key = ui::Key("chat-background");
    auto bubbles = make<settings::SettingRow>("Your bubbles here");
    bubbles->icon = settings::settingsIcon("palette");
    bubbles->layout = settings::SettingRowLayout::stacked;
    bubbles->control = swatches(tokens);
    looks::AppStateChoices choices(*component().state);
    auto shown = looks::ChatBackground::of(choices, component().thread);
    auto preview = make<BackgroundPreview>(shown, looks::bubbleChoice(choices, component().thread));
    preview->key = ui::Key("chat-background-preview");
    auto section = make<settings::PaneSection>(
        "Look", ui::Children{background, bubbles, make<settings::SettingRowBox>(preview)});
    section->note = model_->lookNote();
    return section;
  }

  // The bubble colours for this conversation, "Same" first (the colour of every conversation).
  ui::Child swatches(const vendrel::Tokens& tokens) {
    const std::string chosen = model_->bubble();
    const double side = tokens.lenOf("1.75rem");
    const auto ring = vendrel::toUi(tokens.color("app-ink"));
    const auto rule = vendrel::toUi(tokens.color("app-rule"));
    ui::Children cells;
    auto cell = [&](const std::string& id, const std::string& name, vendrel::Color fill) {
      const bool on = id == chosen;
      const auto paint = vendrel::toUi(fill);
      auto swatch = make<vendrel::VendrelPressable>(
          [side, on, paint, ring, rule](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
            ui::BoxDecoration dot;
            dot.fill = ui::Brush(paint);
            dot.radius = ui::Radius::all(side / 2);
            dot.borderColor = on ? ring : rule;
            dot.borderWidth = on ? 3 : 1;
            return make<ui::SizedBox>(side, side, make<ui::DecoratedBox>(dot));
          });
      swatch->onTap = [this, id] {
        model_->setBubble(id);
        setState();
      };
      swatch->semanticLabel = name + (on ? ", chosen" : "");
      cells.push_back(ui::keyed(ui::Key("bubble-" + (id.empty() ? std::string("same") : id)), swatch));
    };
    cell("", "Same", tokens.color("app-paper-3"));
    for (const auto& colour : looks::bubbleColors())
      cell(colour.id, colour.name, looks::bubbleOf(tokens, colour.id).first);
    return make<vendrel::WrapRow>(tokens.space(2), tokens.space(2), std::move(cells));
  }

  // The privacy rows this page can stand behind; none makes no section.
  ui::Child privacySection() {
    ui::Children rows;
    if (model_->showsEncryption()) {
      auto row = make<settings::SettingRow>("Encryption");
      row->icon = settings::settingsIcon(model_->encryptionIcon());
      row->detail = model_->encryptionDetail();
      const auto& c = component();
      if (c.sms->can("e2eOffer") && c.showEncryptionChoices && !c.people.empty()) {
        row->onPress = [this] {
          std::weak_ptr<int> alive = life();
          component().showEncryptionChoices(component().people.front(), model_->e2e(), [this, alive] {
            if (!alive.expired()) model_->load();
          });
        };
      }
      row->key = ui::Key("chat-encryption");
      rows.push_back(row);
    }
    if (model_->showsFriendRow()) {
      auto row = make<settings::SettingRow>(model_->friendTitle());
      row->icon = settings::settingsIcon(model_->friendIcon());
      row->detail = model_->friendDetail();
      // Without the friendship service the row only tells the standing.
      if (component().chatPeople->friendsAvailable())
        row->onPress = [this] {
          if (auto sheet = model_->befriend()) ask(*sheet);
        };
      row->key = ui::Key("chat-friend");
      rows.push_back(row);
    }
    if (auto record = model_->friendRecord()) {
      if (model_->showsSafetyNumber()) {
        auto row = make<settings::SettingRow>("Safety number");
        row->icon = settings::settingsIcon(model_->safetyVerified() ? "shield-check" : "hash");
        row->detail = model_->safetyDetail();
        row->onPress = [this, record] {
          std::weak_ptr<int> alive = life();
          people::showFriendSafetyNumber(context(), *record, [this, alive] {
            if (!alive.expired()) setState();
          });
        };
        row->key = ui::Key("chat-safety-number");
        rows.push_back(row);
      }
      auto block = make<settings::SettingRow>("Block");
      block->icon = settings::settingsIcon("ban");
      block->onPress = [this, record] { people::askBlockZelko(context(), *record); };
      block->key = ui::Key("chat-block");
      rows.push_back(block);
    } else if (auto blocked = model_->blockedRecord()) {
      auto row = make<settings::SettingRow>("Unblock");
      row->icon = settings::settingsIcon("ban");
      row->detail = model_->unblockDetail();
      row->onPress = [this, blocked] { people::askUnblockZelko(context(), *blocked); };
      row->key = ui::Key("chat-unblock");
      rows.push_back(row);
    }
    if (rows.empty()) return nullptr;
    auto section = make<settings::PaneSection>("Privacy", rows);
    section->key = ui::Key("chat-privacy");
    return section;
  }

  ui::Child conversationSection() {
    auto mute = make<settings::SettingRow>("Mute notifications");
    mute->icon = settings::settingsIcon("bell-off");
    mute->detail = model_->muteDetail();
    auto muteSwitch = make<vendrel::VendrelSwitch>(model_->muted());
    muteSwitch->onChanged = [this](bool on) { model_->setFlag("muted", on); };
    muteSwitch->semanticLabel = "Mute notifications";
    muteSwitch->key = ui::Key("mute-switch");
    mute->control = muteSwitch;
    auto pin = make<settings::SettingRow>("Pin to top");
    pin->icon = settings::settingsIcon("pin");
    auto pinSwitch = make<vendrel::VendrelSwitch>(model_->pinned());
    pinSwitch->onChanged = [this](bool on) { model_->setFlag("pinned", on); };
    pinSwitch->semanticLabel = "Pin to top";
    pinSwitch->key = ui::Key("pin-switch");
    pin->control = pinSwitch;
    const bool archived = model_->archived();
    auto archive = make<settings::SettingRow>(archived ? "Move back to Messages" : "Archive");
    archive->icon = settings::settingsIcon(archived ? "archive-restore" : "archive");
    archive->onPress = [this] { model_->flipArchived(); };
    archive->key = ui::Key("archive-row");
    ui::Children rows{mute, pin, archive};
    if (component().exportTexts) {
      auto exporting = make<settings::SettingRow>("Export conversation");
      exporting->icon = settings::settingsIcon("download");
      exporting->detail = "Every message as Markdown or JSON, with its pictures and files if you like.";
      exporting->onPress = [this] {
        component().exportTexts(component().thread, model_->exportTitle(), component().people);
      };
      exporting->key = ui::Key("chat-export");
      rows.push_back(exporting);
    }
    return make<settings::PaneSection>("This conversation", rows);
  }

  std::unique_ptr<ChatSettingsModel> model_;
  std::unique_ptr<GroupAdmin> admin_;
  core::Notifier::Listening groupsChanged_;
  core::Notifier::Listening peopleChanged_;
  ui::ListController list_;
  std::optional<std::pair<std::string, bool>> toast_;
  std::optional<std::string> typedName_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ChatSettingsScreen::createState() const {
  return std::make_unique<ChatSettingsScreenState>();
}

}  // namespace doviridaz
