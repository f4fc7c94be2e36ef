#include "app/core/facade/sms.h"

#include <utility>
#include <vector>

#include "app/core/facade/answers.h"
#include "app/core/facade/not_available.h"
#include "app/core/facade/sms_caches.h"
#include "app/core/records/read_rules.h"
#include "app/core/records/shape_error.h"
#include "base/log.h"

namespace core {
namespace {

// The phone's platform channel: a computer has no platform side behind it, so every call fails.
class PhoneChannelCalls : public SmsCalls {
 public:
  base::Task<Json> invokeMethod(std::string method, Json) override {
    base::Completer<Json> answer;
    answer.completeError(NotAvailable(method));
    return answer.task();
  }
  CallsKind kind() const override { return CallsKind::phoneChannel; }
  bool offers(std::string_view) const override { return true; }
};

}  // namespace

Sms& Sms::instance() {
  static Sms sms;
  return sms;
}

Sms::Sms() : calls_(std::make_shared<PhoneChannelCalls>()), caches_(std::make_unique<Caches>()) {}

Sms::~Sms() = default;

void Sms::install(std::shared_ptr<SmsCalls> calls) {
  calls_ = std::move(calls);
}

bool Sms::remote() const {
  return calls_->kind() != CallsKind::phoneChannel;
}

bool Sms::paired() const {
  return remote() && !standalone_;
}

bool Sms::ownNetwork() const {
  return !paired() || calls_->kind() == CallsKind::deskOwn;
}

bool Sms::followsPhone() const {
  return paired() && !ownNetwork();
}

bool Sms::canRecordVoice() const {
  return !remote() || voiceRecorderFound_;
}

bool Sms::can(std::string_view capability) const {
  switch (calls_->kind()) {
    case CallsKind::phoneChannel:
      return true;
    case CallsKind::link:
    case CallsKind::deskOwn:
      return calls_->offers(capability);
    case CallsKind::standalone:
      return false;
  }
  return false;
}

base::Task<Json> Sms::invoke(std::string method, Json arguments) {
  // The backend is read when the call is made and held until it answers.
  std::shared_ptr<SmsCalls> calls = calls_;
  co_return co_await calls->invokeMethod(std::move(method), std::move(arguments));
}

base::Task<Prefs> Sms::prefs() {
  const Json answer = answers::map(co_await invoke("prefs"), "prefs", false);
  Prefs out;
  for (const auto& [key, value] : answer.items()) {
    if (!value.is_string()) throw ShapeError("\"prefs\" holds a value that is not a string");
    out.emplace(key, value.get<std::string>());
  }
  co_return out;
}

namespace {

base::Task<void> writePref(base::Task<Json> call, std::string key) {
  try {
    co_await call;
  } catch (const std::exception& e) {
    // The caller never waits for a write; the log is the only trace of one that was lost.
    base::log::warning("sms", "setting " + key + " was not written: " + e.what());
  }
}

}  // namespace

base::Task<void> Sms::setPref(std::string key, std::string value) {
  base::Task<void> write = writePref(invoke("setPref", Json{{"key", key}, {"value", value}}), key);
  const std::uint64_t serial = nextWrite_++;
  writes_.emplace(serial, write);
  std::weak_ptr<char> alive = alive_;
  write.whenDone([this, alive, serial] {
    if (!alive.expired()) writes_.erase(serial);
  });
  return write;
}

base::Task<void> Sms::prefsWritten() {
  std::vector<base::Task<void>> inFlight;
  for (const auto& [serial, write] : writes_)
    inFlight.push_back(write);
  // Writes never fail (setPref swallows their failures), so waiting on each is enough.
  for (const auto& write : inFlight)
    co_await write;
}

base::Task<std::optional<std::map<std::string, std::int64_t>>> Sms::systemPalette() {
  const std::optional<Json> answer = answers::optionalMap(co_await invoke("systemPalette"), "systemPalette");
  if (!answer) co_return std::nullopt;
  std::map<std::string, std::int64_t> colours;
  for (const auto& [name, value] : answer->items()) {
    if (!value.is_number()) throw ShapeError("\"systemPalette\" holds a value that is not a number");
    colours.emplace(name, wholeOf(value));
  }
  co_return colours;
}

void Sms::listen(base::Stream<Json>& channel) {
  if (channel_) return;
  channel_ = channel.listen([this](const Json& event) { deliver(event); });
}

void Sms::deliver(const Json& event) {
  if (!event.is_object()) return;
  const Json* type = present(event, "type");
  if (!type || !type->is_string()) return;
  const std::string& kind = type->get_ref<const std::string&>();
  try {
    if (kind == "changed") {
      const Json* thread = present(event, "thread");
      changed_.add(thread && thread->is_number() ? wholeOf(*thread) : -1);
    } else if (kind == "open") {
      opens_.add(OpenRequest::from(event));
    } else if (kind == "update") {
      updates_.add(UpdateState::from(event));
    } else if (kind == "leaveCall") {
      leaveCall_.add({});
    } else if (kind == "ringAction") {
      const Json* what = present(event, "do");
      if (what && what->is_string()) ringActions_.add(what->get<std::string>());
    } else if (kind == "prefs") {
      prefsChanged_.add({});
    } else if (kind == "desk") {
      deskChanged_.add({});
    } else if (kind == "voice") {
      voicePlayback_.add(VoicePlayback::from(event));
    } else if (kind == "voiceFull") {
      voiceFull_.add({});
    } else if (kind == "voiceStopped") {
      voiceStopped_.add({});
    } else if (kind == "netSms") {
      netSms_.add(
          NetSms{stringOr(event, "address"),
                 answers::optionalBytes(event.value("bytes", Json()), "netSms").value_or(base::Bytes{})});
    } else if (kind == "sharedFiles") {
      const Json* uris = present(event, "uris");
      sharedFiles_.add(uris ? answers::listOfStrings(*uris, "sharedFiles") : std::vector<std::string>{});
    } else if (kind == "chatAction") {
      const Json* what = present(event, "do");
      const Json* thread = present(event, "thread");
      if (what && what->is_string() && thread && thread->is_number()) {
        const Json* text = present(event, "text");
        chatActions_.add(ChatAction{text && text->is_string() ? text->get<std::string>() : std::string(),
                                    wholeOf(*thread), what->get<std::string>()});
      }
    } else if (kind == "wake") {
      wake_.add({});
    }
  } catch (const std::exception& e) {
    // An event that does not fit its shape is dropped; the stream carries on.
    base::log::warning("sms", "dropped a \"" + kind + "\" event: " + e.what());
  }
}

base::Task<std::optional<base::Bytes>> Sms::fetchPart(std::int64_t id) {
  // GCC 12 cannot keep a braced list alive across a suspension: the arguments are built first.
  Json arguments = {{"id", id}};
  const Json answer = co_await invoke("part", std::move(arguments));
  std::optional<base::Bytes> bytes = answers::optionalBytes(answer, "part");
  if (bytes && bytes->empty()) bytes.reset();
  co_return bytes;
}

base::Task<std::optional<base::Bytes>> Sms::part(std::int64_t id) {
  return cachedRequest<std::int64_t, std::optional<base::Bytes>>(
      caches_->parts, id, kPartCacheSize, [this, id] { return fetchPart(id); },
      [](const std::optional<base::Bytes>& bytes) { return bytes.has_value(); }, alive_);
}

base::Task<void> Sms::command(std::string method, Json arguments) {
  co_await invoke(std::move(method), std::move(arguments));
}

base::Task<Json> Sms::envelope(std::string method, Json arguments) {
  const Json answer = co_await invoke(method, std::move(arguments));
  co_return answers::map(answer, method, false);
}

}  // namespace core
