#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace looks {

// The app's interface sounds are its own: short tones made here as 16-bit mono PCM WAV files, one recipe per
// sound name. None for a name without a recipe.
std::optional<std::vector<std::uint8_t>> synthesisedSound(const std::string& name);

}  // namespace looks
