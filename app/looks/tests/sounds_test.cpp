#include "app/looks/sounds.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "app/looks/gst_sound_channel.h"
#include "app/looks/sound_synth.h"

namespace looks {
namespace {

struct Played {
  std::string name;
  std::size_t bytes;
  bool loop;
};

class FakeChannel : public SoundChannel {
 public:
  void play(const std::string& name, std::shared_ptr<const std::vector<std::uint8_t>> wav, bool loop,
            const std::string&) override {
    played.push_back({name, wav->size(), loop});
    last = wav;
  }
  void stop() override { ++stops; }
  std::vector<Played> played;
  std::shared_ptr<const std::vector<std::uint8_t>> last;
  int stops = 0;
};

std::vector<std::uint8_t> wavWith(std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks) {
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& [id, body] : chunks) {
    out.insert(out.end(), id.begin(), id.end());
    auto size = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    if (size % 2) out.push_back(0);
  }
  return out;
}

TEST(Sounds, ScalingWalksTheChunks) {
  std::vector<std::uint8_t> samples = {0xFF, 0x7F, 0x00, 0x80, 0x01};  // 32767, -32768 and an odd byte
  auto wav =
      std::make_shared<const std::vector<std::uint8_t>>(wavWith({{"LIST", {1, 2, 3}}, {"data", samples}}));
  auto half = Sounds::scaled(wav, 0.5);
  std::size_t data = wav->size() - 6;  // the samples sit before the pad byte
  EXPECT_EQ((*half)[data], 0x00);
  EXPECT_EQ((*half)[data + 1], 0x40);  // 16384
  EXPECT_EQ((*half)[data + 2], 0x00);
  EXPECT_EQ((*half)[data + 3], 0xC0);  // -16384
  EXPECT_EQ((*half)[data + 4], 0x01);
  EXPECT_EQ(Sounds::scaled(wav, 1).get(), wav.get());
  auto noData = std::make_shared<const std::vector<std::uint8_t>>(wavWith({{"LIST", {1, 2}}}));
  EXPECT_EQ(*Sounds::scaled(noData, 0.5), *noData);
}

TEST(Sounds, VolumeAndSwitch) {
  Sounds sounds;
  auto channel = std::make_shared<FakeChannel>();
  sounds.setChannel(channel);
  MemoryChoices state;
  sounds.setState(&state);
  EXPECT_EQ(sounds.quiet(), 33);
  state.values["sound_quiet"] = "abc";
  EXPECT_EQ(sounds.quiet(), 33);
  sounds.setQuiet(250);
  EXPECT_EQ(state.values["sound_quiet"], "100");
  sounds.setQuiet(-5);
  EXPECT_EQ(state.values["sound_quiet"], "0");
  sounds.play(UiSound::mute);
  EXPECT_TRUE(channel->played.empty());
  sounds.play(UiSound::messageIn);
  ASSERT_EQ(channel->played.size(), 1u);
  EXPECT_EQ(channel->played[0].name, "new-message");

  sounds.setQuiet(50);
  sounds.loop(UiSound::ringOut);
  sounds.loop(UiSound::ringOut);
  EXPECT_EQ(channel->played.size(), 2u);
  EXPECT_TRUE(channel->played[1].loop);
  sounds.stopLoop(UiSound::ringIn);
  EXPECT_EQ(channel->stops, 0);
  sounds.setOn(false);
  sounds.play(UiSound::messageIn);
  sounds.loop(UiSound::ringIn);
  EXPECT_EQ(channel->played.size(), 2u);
  sounds.stopLoop(UiSound::ringOut);
  EXPECT_EQ(channel->stops, 1);
}

TEST(Sounds, EveryInterfaceSoundHasAFile) {
  for (int i = 0; i < kUiSoundCount; ++i) {
    auto wav = synthesisedSound(soundName(static_cast<UiSound>(i)));
    ASSERT_TRUE(wav) << soundName(static_cast<UiSound>(i));
    EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
    EXPECT_LT(wav->size(), 64u * 1024);
  }
}

TEST(Sounds, WithoutAChannelNothingFails) {
  Sounds sounds;
  sounds.play(UiSound::notification);
  sounds.loop(UiSound::ringIn);
  sounds.stopLoop(UiSound::ringIn);
  SUCCEED();
}

TEST(Sounds, GStreamerPlaysIntoANullSink) {
  auto channel = GstSoundChannel::create("fakesink");
  auto wav = std::make_shared<const std::vector<std::uint8_t>>(*synthesisedSound("ptt-on"));
  channel->play("ptt-on", wav, false, "");
  for (int i = 0; i < 500 && channel->playing() > 0; ++i)
    g_main_context_iteration(nullptr, FALSE), g_usleep(5000);
  EXPECT_EQ(channel->playing(), 0u);
  EXPECT_EQ(channel->finished() + channel->skipped(), 1);
  EXPECT_EQ(channel->finished(), 1);
}

TEST(Sounds, NoAudioDeviceSkipsTheSound) {
  auto channel = GstSoundChannel::create("no-such-sink-here");
  auto wav = std::make_shared<const std::vector<std::uint8_t>>(*synthesisedSound("error"));
  channel->play("error", wav, false, "");
  for (int i = 0; i < 500 && channel->playing() > 0; ++i)
    g_main_context_iteration(nullptr, FALSE), g_usleep(5000);
  EXPECT_EQ(channel->playing(), 0u);
}

TEST(BoardSound, Json) {
  auto reader = [](const base::Json& f, const std::string&) -> std::optional<PadFile> {
    if (!f.is_object() || !f.contains("id")) return std::nullopt;
    return PadFile{f["id"].get<std::string>(), f.value("size", std::uint64_t{0}), f};
  };
  base::Json pad = {{"n", std::string(40, 'a')}, {"e", ""}, {"f", {{"id", "abc"}, {"size", 10}}}};
  auto read = BoardSound::fromJson(pad, "", reader);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name, std::string(32, 'a'));
  EXPECT_EQ(read->emoji, "🔊");
  EXPECT_EQ(read->id, "abc");
  pad["e"] = std::string(20, 'x');
  EXPECT_EQ(BoardSound::fromJson(pad, "", reader)->emoji, "🔊");
  pad["f"]["size"] = 1048577;
  EXPECT_FALSE(BoardSound::fromJson(pad, "", reader));
  pad["f"]["size"] = 1;
  pad["n"] = "   ";
  EXPECT_FALSE(BoardSound::fromJson(pad, "", reader));
  BoardSound a{"x", "n", "e", PadFile{"x", 1, {}}};
  BoardSound b{"x", "n", "e", PadFile{"x", 2, {}}};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.toJson()->at("n"), "n");
}

}  // namespace
}  // namespace looks
