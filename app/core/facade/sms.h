#pragma once

// The one door to the app's data and to the platform around it: every operation is a named call answered
// by the installed backend (SmsCalls); events fan out to typed broadcast streams.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "app/core/facade/facade_events.h"
#include "app/core/facade/sms_calls.h"
#include "app/core/facade/update_state.h"
#include "base/bytes.h"
#include "base/linked_map.h"
#include "base/stream.h"
#include "base/task.h"

namespace core {

using Prefs = std::map<std::string, std::string>;
// An event without a value.
using Signal = std::monostate;

class Sms {
 public:
  // The process-wide facade.
  static Sms& instance();
  // A facade with the phone channel installed, which fails every call on a computer.
  Sms();
  ~Sms();
  Sms(const Sms&) = delete;
  Sms& operator=(const Sms&) = delete;

  // Installing a backend: the start-up does it once, before any screen runs; every later call uses it.
  void install(std::shared_ptr<SmsCalls> calls);
  void setStandalone(bool on) { standalone_ = on; }
  // Whether the desktop voice recorder found a recording program.
  void setVoiceRecorderFound(bool found) { voiceRecorderFound_ = found; }

  SmsCalls& calls() const { return *calls_; }
  bool standalone() const { return standalone_; }
  bool remote() const;
  bool paired() const;
  bool ownNetwork() const;
  bool followsPhone() const;
  bool canRecordVoice() const;
  bool can(std::string_view capability) const;

  // Settings.
  base::Task<Prefs> prefs();
  // Never fails: a failed write is dropped on this path.
  base::Task<void> setPref(std::string key, std::string value);
  // Completes once every write in flight at the time of the call has finished.
  base::Task<void> prefsWritten();
  base::Task<std::optional<std::map<std::string, std::int64_t>>> systemPalette();

  // Events. Listeners that join late miss earlier events.
  base::Stream<std::int64_t>& changed() { return changed_; }  // thread id; -1 for everything
  base::Stream<std::int64_t>& read() { return read_; }
  base::Stream<OpenRequest>& opens() { return opens_; }
  base::Stream<UpdateState>& updates() { return updates_; }
  base::Stream<Signal>& leaveCall() { return leaveCall_; }
  base::Stream<std::string>& ringActions() { return ringActions_; }
  base::Stream<Signal>& prefsChanged() { return prefsChanged_; }
  base::Stream<Signal>& deskChanged() { return deskChanged_; }
  base::Stream<VoicePlayback>& voicePlayback() { return voicePlayback_; }
  base::Stream<Signal>& voiceFull() { return voiceFull_; }
  base::Stream<Signal>& voiceStopped() { return voiceStopped_; }
  base::Stream<NetSms>& netSms() { return netSms_; }
  base::Stream<std::vector<std::string>>& sharedFiles() { return sharedFiles_; }
  base::Stream<ChatAction>& chatActions() { return chatActions_; }
  base::Stream<Signal>& wake() { return wake_; }

  // Subscribes to the platform's event channel, once; later calls do nothing.
  void listen(base::Stream<Json>& channel);
  // One event of the channel: its "type" picks the stream. Unknown types and ill-shaped events are dropped.
  void deliver(const Json& event);

  // The bytes of attachment part `id`, or none; the 40 most recently asked parts share their requests.
  base::Task<std::optional<base::Bytes>> part(std::int64_t id);
  static constexpr std::size_t kPartCacheSize = 40;

 private:
  struct Caches;

  base::Task<Json> invoke(std::string method, Json arguments = nullptr);
  base::Task<std::optional<base::Bytes>> fetchPart(std::int64_t id);

  std::shared_ptr<SmsCalls> calls_;
  bool standalone_ = false;
  bool voiceRecorderFound_ = false;

  base::Stream<std::int64_t> changed_;
  base::Stream<std::int64_t> read_;
  base::Stream<OpenRequest> opens_;
  base::Stream<UpdateState> updates_;
  base::Stream<Signal> leaveCall_;
  base::Stream<std::string> ringActions_;
  base::Stream<Signal> prefsChanged_;
  base::Stream<Signal> deskChanged_;
  base::Stream<VoicePlayback> voicePlayback_;
  base::Stream<Signal> voiceFull_;
  base::Stream<Signal> voiceStopped_;
  base::Stream<NetSms> netSms_;
  base::Stream<std::vector<std::string>> sharedFiles_;
  base::Stream<ChatAction> chatActions_;
  base::Stream<Signal> wake_;
  std::optional<base::Subscription> channel_;

  std::unique_ptr<Caches> caches_;
  // Settings writes still in flight, by a serial number.
  std::map<std::uint64_t, base::Task<void>> writes_;
  std::uint64_t nextWrite_ = 0;
  // Expires with the facade, so answers that arrive later touch nothing.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace core
