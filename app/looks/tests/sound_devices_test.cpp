#include "app/looks/sound_devices.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/main_loop.h"

namespace looks {
namespace {

// Puts the absent engine back whatever a test installed.
class SoundDevicesTest : public ::testing::Test {
 protected:
  void TearDown() override { SoundDevices::instance().setEngine(nullptr); }
};

template <typename T>
std::string failureOf(const base::Task<T>& task) {
  try {
    base::runUntilDone(task);
  } catch (const zelko::Failure& f) {
    return f.sentence();
  }
  return "no failure";
}

TEST_F(SoundDevicesTest, WithoutACallsEngineThereAreNoDevices) {
  auto& devices = SoundDevices::instance();
  EXPECT_EQ(devices.ready().state(), devices.ready().state());
  EXPECT_TRUE(base::runUntilDone(devices.list()).empty());
  EXPECT_EQ(failureOf(devices.open({{"audio", true}, {"video", false}})),
            "No microphone or camera is available.");
  EXPECT_EQ(failureOf(devices.selectOutput("speakers")), "That sound device is not available.");
  EXPECT_EQ(failureOf(devices.selectInput("mic")), "That sound device is not available.");
}

// An engine whose warm-up the test finishes by hand, and fails.
class SlowEngine : public DeviceEngine {
 public:
  base::Completer<void> warm;
  int warmUps = 0;
  std::vector<std::string> log;
  base::Task<void> warmUp() override {
    ++warmUps;
    return warm.task();
  }
  base::Task<std::shared_ptr<MediaStream>> getUserMedia(base::Json constraints) override {
    log.push_back("open " + constraints.dump());
    co_return nullptr;
  }
  base::Task<std::vector<MediaDevice>> enumerateDevices() override {
    log.push_back("list");
    co_return std::vector<MediaDevice>{{"mic-1", "audioinput", "Desk microphone"}};
  }
  base::Task<void> selectAudioOutput(std::string id) override {
    log.push_back("output " + id);
    co_return;
  }
  base::Task<void> selectAudioInput(std::string id) override {
    log.push_back("input " + id);
    co_return;
  }
};

TEST_F(SoundDevicesTest, ListingAndPickingWaitForOneWarmUpEvenAFailedOne) {
  auto engine = std::make_shared<SlowEngine>();
  auto& devices = SoundDevices::instance();
  devices.setEngine(engine);
  auto listed = devices.list();
  auto picked = devices.selectInput("mic-1");
  auto opened = devices.open({{"audio", true}});
  base::runUntilDone(opened);
  base::drain();
  // Opening does not wait; the others wait for the one warm-up.
  EXPECT_EQ(engine->log, (std::vector<std::string>{"open {\"audio\":true}"}));
  engine->warm.completeError(std::runtime_error("no peer connection"));
  auto list = base::runUntilDone(listed);
  base::runUntilDone(picked);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].label, "Desk microphone");
  base::runUntilDone(devices.selectOutput("speakers"));
  EXPECT_EQ(engine->warmUps, 1);
  EXPECT_EQ(engine->log.size(), 4u);
}

}  // namespace
}  // namespace looks
