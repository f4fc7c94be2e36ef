#include "app/looks/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/looks/custom_css.h"
#include "app/looks/sound_synth.h"
#include "base/text.h"

namespace looks {

namespace {

const char* const kNames[kUiSoundCount] = {
    "incoming-call",  "outgoing-call", "mute",         "unmute",     "deafen",       "undeafen",
    "user-joined",    "connected",     "disconnected", "user-moved", "ptt-on",       "ptt-off",
    "stream-started", "stream-ended",  "new-message",  "error",      "notification",
};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

const char* soundName(UiSound sound) {
  return kNames[static_cast<int>(sound)];
}

Sounds& Sounds::instance() {
  static Sounds sounds;
  return sounds;
}

bool Sounds::on() const {
  return state_ ? state_->flag("sounds", true) : true;
}

void Sounds::setOn(bool on) {
  if (state_) state_->setFlag("sounds", on);
}

int Sounds::quiet() const {
  if (!state_) return 33;
  auto text = state_->choice("sound_quiet", "");
  if (text.empty() || text.size() > 9) return 33;
  std::size_t at = 0;
  bool negative = text[0] == '-';
  if (negative || text[0] == '+') at = 1;
  if (at == text.size()) return 33;
  int value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return 33;
    value = value * 10 + (text[at] - '0');
  }
  return negative ? -value : value;
}

void Sounds::setQuiet(int percent) {
  if (state_) state_->set("sound_quiet", std::to_string(std::clamp(percent, 0, 100)));
}

std::string Sounds::output() const {
  return state_ ? state_->choice("voice_output", "") : std::string();
}

double Sounds::volumeOf(UiSound sound) const {
  if (sound == UiSound::ringIn || sound == UiSound::messageIn) return 1;
  return quiet() / 100.0;
}

void Sounds::play(UiSound sound) {
  if (!on()) return;
  playName(soundName(sound), volumeOf(sound), false);
}

void Sounds::loop(UiSound sound) {
  if (!on() || looping_ == sound) return;
  looping_ = sound;
  playName(soundName(sound), volumeOf(sound), true);
}

void Sounds::stopLoop(UiSound sound) {
  if (looping_ != sound) return;
  looping_.reset();
  if (channel_) {
    try {
      channel_->stop();
    } catch (const std::exception&) {
    }
  }
}

void Sounds::playName(const std::string& name, double volume, bool loop) {
  if (volume <= 0 || !channel_) return;
  try {
    auto cached = cache_.find(name);
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    if (cached != cache_.end()) {
      bytes = cached->second;
    } else {
      auto loaded = loader_ ? loader_(name) : synthesisedSound(name);
      if (!loaded) return;
      bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*loaded));
      cache_[name] = bytes;
    }
    channel_->play(name, scaled(bytes, volume), loop, output());
  } catch (const std::exception&) {
    // A sound that can't be played is skipped; the app goes on silently.
  }
}

std::shared_ptr<const std::vector<std::uint8_t>> Sounds::scaled(
    std::shared_ptr<const std::vector<std::uint8_t>> wav, double volume) {
  if (volume >= 0.999 || !wav) return wav;
  auto copy = std::make_shared<std::vector<std::uint8_t>>(*wav);
  auto& b = *copy;
  std::size_t at = 12;
  while (true) {
    if (at + 8 > b.size()) return copy;
    std::uint32_t size = le32(b, at + 4);
    if (std::memcmp(&b[at], "data", 4) != 0) {
      at += 8 + static_cast<std::size_t>(size) + (size % 2);
      continue;
    }
    std::size_t start = at + 8;
    std::size_t end = std::min(b.size(), start + static_cast<std::size_t>(size));
    for (std::size_t i = start; i + 1 < end; i += 2) {
      auto sample = static_cast<std::int16_t>(b[i] | (b[i + 1] << 8));
      double v = std::round(sample * volume);
      auto out = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
      b[i] = static_cast<std::uint8_t>(out & 0xFF);
      b[i + 1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(out) >> 8) & 0xFF);
    }
    return copy;
  }
}

std::optional<BoardSound> BoardSound::fromJson(const base::Json& json, const std::string& owner,
                                               const FileReader& readFile) {
  if (!json.is_object() || !readFile) return std::nullopt;
  auto f = json.find("f");
  if (f == json.end()) return std::nullopt;
  auto file = readFile(*f, owner);
  if (!file) return std::nullopt;
  auto n = json.find("n");
  if (n == json.end() || !n->is_string()) return std::nullopt;
  std::string name(base::trimmed(n->get<std::string>()));
  if (name.empty() || file->size > kMaxClipBytes) return std::nullopt;
  if (base::utf16Length(name) > 32) name = cutUtf16(name, 32);
  std::string emoji = "🔊";
  auto e = json.find("e");
  if (e != json.end() && e->is_string()) {
    auto text = e->get<std::string>();
    auto units = base::utf16Length(text);
    if (units >= 1 && units <= 16) emoji = text;
  }
  return BoardSound{file->id, name, emoji, file};
}

std::optional<base::Json> BoardSound::toJson() const {
  if (!file) return std::nullopt;
  return base::Json{{"n", name}, {"e", emoji}, {"f", file->json}};
}

}  // namespace looks
