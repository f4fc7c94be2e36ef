#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace desktop {

// What the standalone backend asks of the desktop's voice recorder and clip measurer. None is in place
// until the recorder is built: recording then fails with the sentence a computer without a recorder
// gets, and clips measure 0.
class DeskRecorder {
 public:
  virtual ~DeskRecorder() = default;

  // {"ok": true, "seconds"} once recording; {"ok": false, "denied": true}; fails with a sentence.
  virtual base::Task<base::Json> start() = 0;
  // 0 to 1.
  virtual base::Task<double> level() = 0;
  // {"path", "millis"} of the finished clip; fails with a sentence for a clip too short to send.
  virtual base::Task<base::Json> finish() = 0;
  virtual base::Task<void> cancel() = 0;
  // The clip's length in milliseconds; 0 when it cannot be read.
  virtual base::Task<std::int64_t> length(base::Bytes clip) = 0;

  static constexpr const char* kNoRecorder =
      "This computer has nothing to record with. Install pipewire, pulseaudio-utils, alsa-utils or ffmpeg.";
  static constexpr const char* kTooShort = "That was too short to send";
};

}  // namespace desktop
