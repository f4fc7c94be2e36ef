#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/looks/choices.h"
#include "base/json.h"

namespace looks {

enum class UiSound {
  ringIn,
  ringOut,
  mute,
  unmute,
  deafen,
  undeafen,
  userJoined,
  connected,
  disconnected,
  userMoved,
  pushToTalkOn,
  pushToTalkOff,
  streamStarted,
  streamEnded,
  messageIn,
  messageFailed,
  notification,
};
inline constexpr int kUiSoundCount = 17;

// The sound's file name without "assets/sounds/" and ".wav".
const char* soundName(UiSound sound);

// Where sounds are played: the desktop's GStreamer player, or nothing at all.
class SoundChannel {
 public:
  virtual ~SoundChannel() = default;
  virtual void play(const std::string& name, std::shared_ptr<const std::vector<std::uint8_t>> wav, bool loop,
                    const std::string& output) = 0;
  virtual void stop() = 0;
};

// The app's one interface sound player: loads each sound once, scales it to the user's volume and hands it to
// the channel. Without app state it plays at the defaults; without a channel it is silent.
class Sounds {
 public:
  using Loader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

  static Sounds& instance();

  void setState(Choices* state) { state_ = state; }
  void setChannel(std::shared_ptr<SoundChannel> channel) { channel_ = std::move(channel); }
  // Reads "assets/sounds/<name>.wav"; by default the app's own synthesised sounds.
  void setLoader(Loader loader) { loader_ = std::move(loader); }

  void play(UiSound sound);
  void loop(UiSound sound);
  void stopLoop(UiSound sound);
  bool on() const;
  void setOn(bool on);
  int quiet() const;
  void setQuiet(int percent);
  std::string output() const;
  std::optional<UiSound> looping() const { return looping_; }

  // 16-bit PCM WAV bytes with every sample of the data chunk scaled; untouched at 0.999 and above.
  static std::shared_ptr<const std::vector<std::uint8_t>> scaled(
      std::shared_ptr<const std::vector<std::uint8_t>> wav, double volume);

 private:
  double volumeOf(UiSound sound) const;
  void playName(const std::string& name, double volume, bool loop);

  Choices* state_ = nullptr;
  std::shared_ptr<SoundChannel> channel_;
  Loader loader_;
  std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> cache_;
  std::optional<UiSound> looping_;
};

// The file of a circle's soundboard clip, as the files store reads it: its id, size and JSON without the
// thumbnail.
struct PadFile {
  std::string id;
  std::uint64_t size = 0;
  base::Json json;
};

// One pad of the call soundboard: a built-in pad, or a clip a circle keeps in its manifest.
struct BoardSound {
  static constexpr std::uint64_t kMaxClipBytes = 1048576;
  using FileReader = std::function<std::optional<PadFile>(const base::Json&, const std::string& owner)>;

  std::string id;
  std::string name;
  std::string emoji;
  std::optional<PadFile> file;

  bool operator==(const BoardSound& o) const { return id == o.id && name == o.name && emoji == o.emoji; }
  std::string asset() const { return "assets/soundboard/" + id + ".wav"; }
  static std::optional<BoardSound> fromJson(const base::Json& json, const std::string& owner,
                                            const FileReader& readFile);
  std::optional<base::Json> toJson() const;
};

}  // namespace looks
