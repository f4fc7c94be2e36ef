#include "app/looks/sound_devices.h"

#include "base/failure.h"

namespace looks {

namespace {

// No calls engine on this machine yet: no devices to list, open or pick.
class AbsentEngine : public DeviceEngine {
 public:
  base::Task<void> warmUp() override { co_return; }
  base::Task<std::shared_ptr<MediaStream>> getUserMedia(base::Json) override {
    throw zelko::Failure("No microphone or camera is available.");
    co_return nullptr;
  }
  base::Task<std::vector<MediaDevice>> enumerateDevices() override { co_return std::vector<MediaDevice>{}; }
  base::Task<void> selectAudioOutput(std::string) override {
    throw zelko::Failure("That sound device is not available.");
    co_return;
  }
  base::Task<void> selectAudioInput(std::string) override {
    throw zelko::Failure("That sound device is not available.");
    co_return;
  }
};

base::Task<void> warmUp(std::shared_ptr<DeviceEngine> engine) {
  // The engine only has to have been started once; a failure here changes nothing for what follows.
  try {
    base::Task<void> warming = engine->warmUp();
    co_await warming;
  } catch (...) {
  }
}

}  // namespace

SoundDevices& SoundDevices::instance() {
  static SoundDevices devices;
  return devices;
}

std::shared_ptr<DeviceEngine> SoundDevices::absentEngine() {
  return std::make_shared<AbsentEngine>();
}

SoundDevices::SoundDevices() : engine_(absentEngine()) {}

void SoundDevices::setEngine(std::shared_ptr<DeviceEngine> engine) {
  engine_ = engine ? std::move(engine) : absentEngine();
  ready_.reset();
}

base::Task<void> SoundDevices::ready() {
  if (!ready_) ready_ = warmUp(engine_);
  return *ready_;
}

base::Task<std::shared_ptr<MediaStream>> SoundDevices::open(base::Json constraints) {
  return engine_->getUserMedia(std::move(constraints));
}

base::Task<std::vector<MediaDevice>> SoundDevices::list() {
  std::shared_ptr<DeviceEngine> engine = engine_;
  base::Task<void> waiting = ready();
  co_await waiting;
  base::Task<std::vector<MediaDevice>> listing = engine->enumerateDevices();
  co_return co_await listing;
}

base::Task<void> SoundDevices::selectOutput(std::string deviceId) {
  std::shared_ptr<DeviceEngine> engine = engine_;
  base::Task<void> waiting = ready();
  co_await waiting;
  base::Task<void> selecting = engine->selectAudioOutput(deviceId);
  co_await selecting;
}

base::Task<void> SoundDevices::selectInput(std::string deviceId) {
  std::shared_ptr<DeviceEngine> engine = engine_;
  base::Task<void> waiting = ready();
  co_await waiting;
  base::Task<void> selecting = engine->selectAudioInput(deviceId);
  co_await selecting;
}

}  // namespace looks
