#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/task.h"

namespace looks {

// One media device as the calls engine lists it; kind is "audioinput", "audiooutput" or "videoinput".
struct MediaDevice {
  std::string deviceId;
  std::string kind;
  std::string label;
  bool operator==(const MediaDevice&) const = default;
};

// An open microphone or camera; stopping it lets the device go.
class MediaStream {
 public:
  virtual ~MediaStream() = default;
  virtual void stop() = 0;
};

// What the calls engine offers for devices. The calls engine installs its own through
// `SoundDevices::setEngine`; until then the absent engine answers as a machine without audio devices.
class DeviceEngine {
 public:
  virtual ~DeviceEngine() = default;
  // Creates a peer connection from an empty configuration and closes it: the engine is ready after.
  virtual base::Task<void> warmUp() = 0;
  virtual base::Task<std::shared_ptr<MediaStream>> getUserMedia(base::Json constraints) = 0;
  virtual base::Task<std::vector<MediaDevice>> enumerateDevices() = 0;
  virtual base::Task<void> selectAudioOutput(std::string deviceId) = 0;
  virtual base::Task<void> selectAudioInput(std::string deviceId) = 0;
};

// The one gateway through which calls open the microphone, list audio devices and pick the input and
// output device. Listing and picking wait until the engine is ready, once per process.
class SoundDevices {
 public:
  static SoundDevices& instance();
  static std::shared_ptr<DeviceEngine> absentEngine();

  // Replaces the engine (null puts the absent one back) and starts the readiness wait afresh.
  void setEngine(std::shared_ptr<DeviceEngine> engine);

  // The shared readiness wait: every caller gets the same one; a failing warm-up still completes it.
  base::Task<void> ready();
  // Opens media with constraints such as {"audio": {...}, "video": false}; does not wait for ready.
  base::Task<std::shared_ptr<MediaStream>> open(base::Json constraints);
  base::Task<std::vector<MediaDevice>> list();
  base::Task<void> selectOutput(std::string deviceId);
  base::Task<void> selectInput(std::string deviceId);

 private:
  SoundDevices();
  std::shared_ptr<DeviceEngine> engine_;
  std::optional<base::Task<void>> ready_;
};

}  // namespace looks
