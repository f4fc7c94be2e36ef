#include "vendrel/src/components/voice_changer_voice_row.h"

#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/ui_types.h"

namespace vendrel {
namespace {

constexpr double kIconSize = 18;

}  // namespace

SettingRowSpec VoiceChangerVoiceRow::spec(const std::optional<ChangerVoice>& voice, bool hasKey,
                                          std::function<void()> openVoices) {
  SettingRowSpec row;
  row.key = kKey;
  if (const corvel_icons::LucideIcon* icon = corvel_icons::findLucideIcon("audio-lines")) {
    auto shown = make<AppIcon>(*icon, kIconSize);
    shown->filled = true;
    row.icon = shown;
  }
  row.title = "Voice";
  std::string detail = !voice                        ? "Whose voice your voice messages go out in."
                       : !voice->description.empty() ? voice->description
                                                     : "Your voice messages go out in this voice.";
  row.detail = make<ui::Text>(detail);
  row.value = make<ui::Text>(voice ? voice->name : "Choose");
  row.onPress = std::move(openVoices);
  row.layout = SettingRowLayout::trailing;
  row.off = false;
  if (!hasKey) row.offNote = "Add your ElevenLabs key first";
  return row;
}

ui::Child VoiceChangerVoiceRow::row(ui::BuildContext& context, VoiceChangerSource& changer) {
  VoiceChangerSource* source = &changer;
  ui::BuildContext* place = &context;
  // The press runs while the row is shown, so the place it was built in is still there.
  return settingRow(spec(changer.voice(), changer.hasKey(), [source, place] { source->openVoices(*place); }));
}

}  // namespace vendrel
