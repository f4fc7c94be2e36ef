#pragma once

#include "app/settings/kit/settings_model.h"
#include "engine/ui/component.h"

namespace settings {

// What the app plays: the interface sounds and their loudness, and the full-screen message effects.
engine::ui::Children soundsPane(engine::ui::BuildContext& context, SettingsModel& model);
engine::ui::Children effectsPane(engine::ui::BuildContext& context, SettingsModel& model);

}  // namespace settings
