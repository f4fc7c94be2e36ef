#include "app/looks/gst_sound_channel.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace looks {

struct GstSoundChannel::Run {
  GstSoundChannel* owner = nullptr;
  GstElement* pipeline = nullptr;
  guint watch = 0;
  std::string name;
  std::shared_ptr<const std::vector<std::uint8_t>> wav;
  bool loop = false;
  std::string output;

  ~Run() {
    if (watch) g_source_remove(watch);
    if (pipeline) {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(pipeline);
    }
  }
};

namespace {

bool gstReady() {
  static const bool ready = gst_init_check(nullptr, nullptr, nullptr);
  return ready;
}

void feed(GstElement*, GstElement* source, gpointer data) {
  auto* run = static_cast<GstSoundChannel::Run*>(data);
  if (!GST_IS_APP_SRC(source)) return;
  // The bytes stay alive in the run for as long as the pipeline does.
  GstBuffer* buffer =
      gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<std::uint8_t*>(run->wav->data()),
                                  run->wav->size(), 0, run->wav->size(), nullptr, nullptr);
  g_object_set(source, "size", static_cast<gint64>(run->wav->size()), "format", GST_FORMAT_BYTES, nullptr);
  gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
  gst_app_src_end_of_stream(GST_APP_SRC(source));
}

}  // namespace

std::shared_ptr<GstSoundChannel> GstSoundChannel::create(const std::string& sink) {
  return std::shared_ptr<GstSoundChannel>(new GstSoundChannel(sink));
}

GstSoundChannel::~GstSoundChannel() {
  runs_.clear();
}

void GstSoundChannel::play(const std::string& name, std::shared_ptr<const std::vector<std::uint8_t>> wav,
                           bool loop, const std::string& output) {
  if (loop) stop();
  start(name, std::move(wav), loop, output);
}

void GstSoundChannel::start(const std::string& name, std::shared_ptr<const std::vector<std::uint8_t>> wav,
                            bool loop, const std::string& output) {
  if (!wav || wav->empty() || !gstReady()) {
    ++skipped_;
    return;
  }
  auto run = std::make_shared<Run>();
  run->owner = this;
  run->name = name;
  run->wav = std::move(wav);
  run->loop = loop;
  run->output = output;
  run->pipeline = gst_element_factory_make("playbin", nullptr);
  if (!run->pipeline) {
    ++skipped_;
    return;
  }
  gst_object_ref_sink(run->pipeline);
  GstElement* sink = nullptr;
  if (!sink_.empty()) {
    sink = gst_element_factory_make(sink_.c_str(), nullptr);
    if (!sink) {
      // The output asked for is not there: skip the sound rather than play it somewhere else.
      ++skipped_;
      return;
    }
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync"))
      g_object_set(sink, "sync", FALSE, nullptr);
  } else if (!output.empty()) {
    sink = gst_element_factory_make("pulsesink", nullptr);
    if (sink) g_object_set(sink, "device", output.c_str(), nullptr);
  }
  if (sink) g_object_set(run->pipeline, "audio-sink", sink, nullptr);
  g_object_set(run->pipeline, "uri", "appsrc://", nullptr);
  g_signal_connect(run->pipeline, "source-setup", G_CALLBACK(feed), run.get());
  GstBus* bus = gst_element_get_bus(run->pipeline);
  run->watch = gst_bus_add_watch(
      bus,
      [](GstBus*, GstMessage* message, gpointer data) -> gboolean {
        auto* run = static_cast<Run*>(data);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
          run->watch = 0;
          run->owner->end(run, false);
          return FALSE;
        }
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
          run->watch = 0;
          run->owner->end(run, true);
          return FALSE;
        }
        return TRUE;
      },
      run.get());
  gst_object_unref(bus);
  Run* raw = run.get();
  runs_.push_back(std::move(run));
  if (gst_element_set_state(raw->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) end(raw, true);
}

void GstSoundChannel::end(Run* run, bool failed) {
  for (auto it = runs_.begin(); it != runs_.end(); ++it) {
    if (it->get() != run) continue;
    auto done = std::move(*it);
    runs_.erase(it);
    if (failed) {
      ++skipped_;
      return;
    }
    ++finished_;
    if (done->loop) start(done->name, done->wav, true, done->output);
    return;
  }
}

void GstSoundChannel::stop() {
  runs_.remove_if([](const std::shared_ptr<Run>& run) { return run->loop; });
}

}  // namespace looks
