#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "vendrel/src/components/setting_rows.h"

namespace vendrel {

namespace ui = engine::ui;

struct ChangerVoice {
  std::string name;
  std::string description;
};

// The voice changer as its settings rows see it: the chosen voice, whether a service key is stored, and
// the screen that lists the voices. Until the voice changer is there, the default has neither voice nor
// key, so the row shows "Choose", asks for the key and takes no press.
class VoiceChangerSource {
 public:
  virtual ~VoiceChangerSource() = default;
  virtual std::optional<ChangerVoice> voice() const { return std::nullopt; }
  virtual bool hasKey() const { return false; }
  // Pushes the list of voices on the navigator of the row's place.
  virtual void openVoices(ui::BuildContext&) {}
};

// The "Voice" row of the voice changer's settings.
class VoiceChangerVoiceRow {
 public:
  static constexpr const char* kKey = "changer-voice";
  // The row's texts and press, from what the voice changer knows.
  static SettingRowSpec spec(const std::optional<ChangerVoice>& voice, bool hasKey,
                             std::function<void()> openVoices);
  static ui::Child row(ui::BuildContext& context, VoiceChangerSource& changer);
};

}  // namespace vendrel
