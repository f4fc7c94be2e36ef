#include "app/people/ui/add_me/add_me_section.h"

#include <memory>

#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/words/words.h"
#include "app/people/service/people_service.h"
#include "app/people/ui/add_me/add_me_link.h"
#include "app/people/ui/add_me/ask_to_add.h"
#include "app/people/ui/invite/invite_sending.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/qr_view.h"
#include "vendrel/src/components/setting_rows.h"

namespace people {

namespace ui = engine::ui;

namespace {

core::Words& words() {
  return core::Words::instance();
}

ui::Child icon(const char* name) {
  return std::make_shared<vendrel::AppIcon>(core::iconNamed(name), 18);
}

std::string withoutScheme(const std::string& link) {
  constexpr std::string_view kHttps = "https://";
  return link.rfind(kHttps, 0) == 0 ? link.substr(kHttps.size()) : link;
}

}  // namespace

std::string ownAddMeLink(const std::string& username) {
  return addMeLink(username, PeopleService::instance().ownAccountId(),
                   AddMeRelays::instance().now().ownLinkHost);
}

ui::Child AddMeSection::build(ui::BuildContext& context) const {
  const std::string link = ownAddMeLink(username);
  const std::string name = username;
  ui::BuildContext* here = &context;
  vendrel::PaneSectionSpec section;
  section.title = words().say("Your add-me link");
  section.note = std::make_shared<ui::Text>(words().say(
      "Anyone who opens it, or scans the code, can send you a friend request. You still choose whether to "
      "accept."));

  vendrel::SettingRowSpec copy;
  copy.key = "add-me-copy";
  copy.icon = icon("link");
  copy.title = withoutScheme(link);
  copy.value = std::make_shared<ui::Text>(words().say("Copy"));
  copy.onPress = [here, link] {
    here->root().host().setClipboardText(link);
    core::toast(*here, "Copied your add-me link");
  };
  section.rows.push_back(std::move(copy));

  vendrel::SettingRowSpec share;
  share.key = "add-me-share";
  share.icon = icon("share-2");
  share.title = words().say("Share it");
  share.onPress = [link] { shareAside("Add me on Corvel", link); };
  section.rows.push_back(std::move(share));

  vendrel::SettingRowSpec code;
  code.key = "add-me-qr";
  code.icon = icon("qr-code");
  code.title = words().say("Show the QR code");
  code.onPress = [here, name] { showAddMeCode(*here, name); };
  section.rows.push_back(std::move(code));
  return vendrel::paneSection(section);
}

void showAddMeCode(ui::BuildContext& context, const std::string& username) {
  const core::ShellInk ink = core::ShellInk::of(context);
  auto code = std::make_shared<vendrel::QrView>(ownAddMeLink(username), ink.rem(15), 14,
                                                words().say("Your add-me link, as a QR code"));
  code->ink = ink.ink;
  code->paper = ink.paper;
  auto handle = std::make_shared<ui::Text>("@" + username, ink.text("lg", ink.ink, "bold"));
  auto hint = std::make_shared<ui::Text>(words().say("Scan to add me on Corvel"), ink.text("sm", ink.ink3));
  auto column = std::make_shared<ui::Column>(ui::Children{ui::keyed("add-me-code", code), handle, hint});
  column->crossAxisAlignment = ui::CrossAxisAlignment::center;
  column->mainAxisSize = ui::MainAxisSize::min;
  column->spacing = ink.space(2);
  auto centred = std::make_shared<ui::Align>(ui::Alignment::center(), column);
  centred->heightFactor = 1;
  core::showChoices(
      context, {}, std::nullopt,
      std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(4)), centred));
}

}  // namespace people
