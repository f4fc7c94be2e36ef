// The facade's calls for voice messages, calls and video previews.
#include <utility>

#include "app/core/facade/answers.h"
#include "app/core/facade/sms.h"
#include "app/core/facade/sms_caches.h"
#include "app/core/records/shape_error.h"

namespace core {

base::Task<std::optional<std::int64_t>> Sms::startVoice(bool file) {
  // Without `file` no map is sent at all.
  Json args = file ? Json{{"file", true}} : Json();
  const Json answer = co_await invoke("voiceStart", std::move(args));
  if (!answer.is_object() || !exactlyTrue(answer, "ok")) co_return std::nullopt;
  co_return wholeOr(answer, "seconds", 60);
}

base::Task<double> Sms::voiceLevel() {
  const Json answer = co_await invoke("voiceLevel");
  if (answer.is_null()) co_return 0.0;
  if (!answer.is_number()) throw ShapeError("\"voiceLevel\" did not answer a number");
  co_return answer.get<double>();
}

base::Task<std::string> Sms::finishVoice() {
  const Json map = answers::map(co_await invoke("voiceFinish"), "voiceFinish", true);
  co_return requiredString(map, "path");
}

base::Task<void> Sms::cancelVoice() {
  co_await command("voiceCancel");
}

base::Task<std::int64_t> Sms::sendVoice(std::vector<std::string> addresses) {
  Json args = {{"addresses", Json(addresses)}};
  const Json map = answers::map(co_await invoke("voiceSend", std::move(args)), "voiceSend", true);
  co_return requiredWhole(map, "thread");
}

base::Task<void> Sms::playVoice(std::int64_t part) {
  Json args = {{"part", part}};
  co_await command("voicePlay", std::move(args));
}

base::Task<void> Sms::pauseVoice() {
  co_await command("voicePause");
}

base::Task<void> Sms::stopVoice() {
  co_await command("voiceStop");
}

base::Task<base::Millis> Sms::fetchVoiceLength(std::int64_t part) {
  Json args = {{"part", part}};
  try {
    co_return base::Millis(
        answers::whole(co_await invoke("voiceLength", std::move(args)), "voiceLength", false, 0));
  } catch (const std::exception&) {
    co_return base::Millis(0);
  }
}

base::Task<base::Millis> Sms::voiceLength(std::int64_t part) {
  // A zero length (unknown, or a failure) is not kept, so a passing failure does not stick to the part.
  return cachedRequest<std::int64_t, base::Millis>(
      caches_->voiceLengths, part, kVoiceLengthCacheSize, [this, part] { return fetchVoiceLength(part); },
      [](const base::Millis& length) { return length.count() != 0; }, alive_);
}

base::Task<VideoPreview> Sms::fetchPreview(Attachment attachment) {
  Json args = {{"part", attachment.id}, {"type", attachment.type}, {"ending", attachment.ending()}};
  try {
    co_return VideoPreview::from(co_await invoke("videoPreview", std::move(args)));
  } catch (const std::exception&) {
    co_return VideoPreview{};
  }
}

base::Task<VideoPreview> Sms::videoPreview(Attachment attachment) {
  return cachedRequest<std::int64_t, VideoPreview>(
      caches_->previews, attachment.id, kPreviewCacheSize,
      [this, attachment] { return fetchPreview(attachment); },
      [](const VideoPreview& preview) { return !preview.empty(); }, alive_);
}

base::Task<std::optional<std::string>> Sms::videoFile(Attachment attachment) {
  Json args = {{"part", attachment.id}, {"ending", attachment.ending()}};
  co_return answers::optionalString(co_await invoke("videoFile", std::move(args)), "videoFile");
}

base::Task<void> Sms::callStarted(std::string name, bool video, bool screen) {
  if (remote()) co_return;
  Json args = {{"name", name}, {"video", video}, {"screen", screen}};
  try {
    co_await invoke("callStarted", std::move(args));
  } catch (const std::exception&) {
  }
}

base::Task<void> Sms::callEnded() {
  if (remote()) co_return;
  try {
    co_await invoke("callEnded");
  } catch (const std::exception&) {
  }
}

base::Task<void> Sms::ringIncoming(Json) {
  co_return;
}

base::Task<void> Sms::ringEnded() {
  co_return;
}

base::Task<void> Sms::dial(std::string address) {
  if (remote()) co_return;
  Json args = {{"address", address}};
  try {
    co_await invoke("dial", std::move(args));
  } catch (const std::exception&) {
  }
}

base::Task<void> Sms::callNote(std::string address, std::string body, std::int64_t at, bool out) {
  Json args = {{"address", address}, {"body", body}, {"at", at}, {"out", out}};
  co_await command("callNote", std::move(args));
}

base::Task<Json> Sms::voiceSync(Json what) {
  Json args = {{"what", std::move(what)}};
  co_return co_await envelope("voice", std::move(args));
}

}  // namespace core
