#include "app/settings/panes/sounds_effects_panes.h"

#include <cmath>

#include "app/looks/effect_catalogue.h"
#include "app/looks/effect_layer.h"
#include "app/looks/sounds.h"
#include "app/settings/kit/kit_controls.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_switch.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

ui::Children soundsPane(ui::BuildContext&, SettingsModel& model) {
  auto& sounds = looks::Sounds::instance();
  SettingsModel* m = &model;
  auto onOff = make<SettingRow>("Sounds");
  onOff->icon = settingsIcon("audio-lines");
  onOff->detail = "Messages, invites, calls, muting and push to talk.";
  auto soundsSwitch = make<vendrel::VendrelSwitch>(sounds.on());
  soundsSwitch->onChanged = [m](bool on) {
    looks::Sounds::instance().setOn(on);
    m->notify();
  };
  soundsSwitch->semanticLabel = tr("Sounds");
  onOff->control = soundsSwitch;

  auto message = make<SettingRow>("New message");
  message->icon = settingsIcon("message-square");
  message->onPress = [] { looks::Sounds::instance().play(looks::UiSound::messageIn); };
  auto ringing = make<SettingRow>("Ringing");
  ringing->icon = settingsIcon("bell");
  ringing->onPress = [] { looks::Sounds::instance().play(looks::UiSound::ringIn); };
  auto hear = make<PaneSection>("", ui::Children{message, ringing});
  hear->intro = "Tap one to hear it.";

  int quiet = sounds.quiet();
  auto slider = make<KitSlider>(
      quiet / 100.0, 1.0,
      [m](double v) {
        looks::Sounds::instance().setQuiet(static_cast<int>(std::lround(v * 100)));
        m->notify();
      },
      "Loudness of the other sounds");
  auto percent = make<vendrel::BuildHere>([quiet](ui::BuildContext& context) -> ui::Child {
    const auto& t = vendrel::VendrelTheme::of(context);
    PageTextOptions o;
    o.color = t.color("app-ink-3");
    o.tabular = true;
    return make<ui::SizedBox>(t.lenOf("3rem"), std::nullopt,
                              make<ui::Align>(ui::Alignment{1, 0}, make<ui::Text>(std::to_string(quiet) + "%",
                                                                                  pageText(t, "sm", o))));
  });
  auto loudness = make<SettingRowBox>(make<ui::Row>(ui::Children{make<ui::Expanded>(slider), percent}));
  auto mute = make<SettingRow>("Hear it");
  mute->icon = settingsIcon("volume-2");
  mute->detail = "The sound of muting, at this loudness.";
  mute->onPress = [] { looks::Sounds::instance().play(looks::UiSound::mute); };
  auto rest = make<PaneSection>("Everything else", ui::Children{loudness, mute});
  rest->note = "How loud the other sounds are next to a new message and ringing: 33% unless changed.";

  return {make<PaneSection>("", ui::Children{onOff}), hear, rest};
}

ui::Children effectsPane(ui::BuildContext& context, SettingsModel& model) {
  SettingsModel* m = &model;
  auto onOff = make<SettingRow>("Message effects");
  onOff->icon = settingsIcon("sparkles");
  onOff->detail =
      "Confetti for \"Congratulations\", balloons for \"Happy birthday\", and more, as a message arrives or "
      "is sent.";
  auto effectsSwitch = make<vendrel::VendrelSwitch>(model.state().flag("effects", true));
  effectsSwitch->onChanged = [m](bool on) { m->setFlag("effects", on); };
  effectsSwitch->semanticLabel = tr("Message effects");
  onOff->control = effectsSwitch;

  ui::Children rows;
  ui::BuildContext* where = &context;
  for (auto effect : looks::allScreenEffects()) {
    auto row = make<SettingRow>(looks::effectLabel(effect));
    row->detail = looks::effectTriggers(effect);
    row->onPress = [where, effect] {
      if (auto host = looks::EffectsHost::maybeOf(*where); host && host->play) host->play(effect);
    };
    rows.push_back(row);
  }
  auto every = make<PaneSection>("Every effect", rows);
  every->intro = "Each with what sets it off. Tap one to play it here.";
  every->note =
      "An effect plays once, as its message arrives or is sent while the conversation is open. A message's "
      "menu "
      "can play it again.";
  return {make<PaneSection>("", ui::Children{onOff}), every};
}

}  // namespace settings
