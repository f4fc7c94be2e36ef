#pragma once

#include <list>
#include <memory>
#include <string>

#include "app/looks/sounds.h"

typedef struct _GstElement GstElement;

namespace looks {

// Plays interface sounds with GStreamer's playbin, the WAV bytes fed in through an appsrc. No audio device,
// or a sound the pipeline refuses, is not an error: that sound is skipped. Runs on the GLib main loop.
class GstSoundChannel : public SoundChannel, public std::enable_shared_from_this<GstSoundChannel> {
 public:
  // sink: a GStreamer element factory name to play into ("fakesink" in tests); empty for the desktop's own.
  static std::shared_ptr<GstSoundChannel> create(const std::string& sink = {});
  ~GstSoundChannel() override;

  void play(const std::string& name, std::shared_ptr<const std::vector<std::uint8_t>> wav, bool loop,
            const std::string& output) override;
  void stop() override;

  // Sounds that reached their end, and sounds skipped because the pipeline failed.
  int finished() const { return finished_; }
  int skipped() const { return skipped_; }
  std::size_t playing() const { return runs_.size(); }

  struct Run;

 private:
  explicit GstSoundChannel(std::string sink) : sink_(std::move(sink)) {}
  void start(const std::string& name, std::shared_ptr<const std::vector<std::uint8_t>> wav, bool loop,
             const std::string& output);
  void end(Run* run, bool failed);

  std::string sink_;
  std::list<std::shared_ptr<Run>> runs_;
  int finished_ = 0;
  int skipped_ = 0;
};

}  // namespace looks
