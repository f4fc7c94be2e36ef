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

#include "app/core/facade/call_records.h"
#include "app/core/facade/desk_records.h"
#include "app/core/facade/e2e_state.h"
#include "app/core/facade/facade_events.h"
#include "app/core/facade/phone_status.h"
#include "app/core/facade/sms_calls.h"
#include "app/core/facade/update_state.h"
#include "app/core/records/conversation_page.h"
#include "app/core/records/message.h"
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

  // Threads and messages.
  base::Task<std::vector<Message>> messages(std::int64_t thread, std::int64_t limit);
  base::Task<std::optional<Conversation>> conversation(std::int64_t thread);
  base::Task<ConversationPage> conversationsPage(PageQuery query);
  base::Task<std::vector<Person>> people(std::int64_t thread);
  base::Task<std::int64_t> archivedCount();
  base::Task<std::optional<std::string>> draft(std::int64_t thread);
  // Contact photos by uri; the most recent ones are kept, failures are asked again.
  base::Task<std::optional<base::Bytes>> photo(std::string uri);
  static constexpr std::size_t kPhotoCacheSize = 200;
  base::Task<std::int64_t> send(std::vector<std::string> addresses, std::string body,
                                std::vector<std::string> attachments = {});
  base::Task<std::int64_t> sendSticker(std::vector<std::string> addresses, base::Bytes picture,
                                       std::string name);
  base::Task<std::int64_t> threadFor(std::vector<std::string> addresses);
  // Publishes the thread on read() once the backend has done it.
  base::Task<void> markRead(std::int64_t thread);
  // Publishes the thread on changed() once the backend has done it.
  base::Task<void> archive(std::int64_t thread, bool archived);
  base::Task<void> threadFlag(std::string name, std::int64_t thread, bool on);
  base::Task<void> setThreadName(std::int64_t thread, std::string name);
  base::Task<void> setDraft(std::int64_t thread, std::string text);
  base::Task<void> setOpenThread(std::optional<std::int64_t> thread);
  base::Task<void> cancelNotification(std::int64_t thread);
  base::Task<void> deleteThread(std::int64_t thread);
  base::Task<void> deleteThreads(std::vector<std::int64_t> threads);
  base::Task<void> deleteMessage(Message message);
  base::Task<void> editMessage(Message message, std::string body);
  base::Task<void> openInApp(std::int64_t thread);

  // Files.
  base::Task<std::vector<std::string>> pickImages();
  base::Task<std::vector<std::string>> pickFiles();
  base::Task<KeptFile> keepFile(std::string uri);
  // A readable copy of a "content:" path; any other path comes back unchanged without a call.
  base::Task<std::string> cacheCopy(std::string path);
  base::Task<std::vector<DescribedFile>> describeFiles(std::vector<std::string> uris);
  base::Task<void> openFile(std::string path, std::optional<std::string> name);

  // Phone texts, picture messages and the phone's settings.
  base::Task<SmsStatus> status();
  base::Task<SmsStatus> requestSms();
  base::Task<SmsStatus> requestPermissions();
  base::Task<bool> requestDefault();
  base::Task<Arriving> arriving();
  base::Task<bool> keyboardHere();
  base::Task<std::optional<std::string>> ownNumber();
  base::Task<MmsStatus> mmsStatus();
  base::Task<std::int64_t> mmsRetry();
  base::Task<void> resendMms(std::int64_t id, std::optional<std::string> body);
  base::Task<void> retryDownload(Message message);
  base::Task<std::vector<Person>> blockedNumbers();
  base::Task<void> setBlocked(std::string address, bool blocked);
  base::Task<Json> rcsOfPhone();
  // Never fails: false on any failure.
  base::Task<bool> isRcsGroup(std::int64_t thread);
  base::Task<void> openDefaultApps();
  base::Task<void> openOldApp();
  base::Task<void> openRcsOff();
  base::Task<void> notificationSettings();
  base::Task<void> bubbleSettings();
  base::Task<void> openAppInfo();
  base::Task<std::optional<bool>> openBridgeAccess();
  base::Task<std::optional<bool>> openGm();
  base::Task<std::optional<bool>> openGmNotifications();
  base::Task<std::optional<bool>> openGmChannel(GmChannel channel);
  base::Task<std::vector<GmChannel>> gmChannels();
  base::Task<Json> gmWebState();
  base::Task<Json> gmWebPair();
  base::Task<Json> gmWebPairGoogle(std::map<std::string, std::string> cookies);
  base::Task<Json> gmWebUnpair();

  // Pairing computers, updates and upkeep.
  base::Task<PairingState> beginPairing(std::string code);
  base::Task<PairingState> pairing();
  base::Task<PairingState> setPairingMode(std::string mode);
  base::Task<void> confirmPairing();
  base::Task<void> cancelPairing();
  base::Task<void> pairingShown();
  base::Task<std::string> pairingCodeName(std::string code);
  base::Task<ScannedCode> scanPairingCode();
  base::Task<std::vector<Computer>> computers();
  base::Task<void> unpairComputer(std::string id);
  base::Task<void> setComputerMode(std::string id, std::string mode);
  base::Task<std::vector<std::string>> phoneAddresses();
  base::Task<bool> unrestrictedBattery();
  base::Task<void> deskNotificationSettings();
  base::Task<UpdateState> update();
  base::Task<void> updateCheck(bool install = false);
  base::Task<void> updateInstall();
  base::Task<void> allowInstalls();
  base::Task<void> setAutoUpdate(bool on);
  base::Task<void> updateOnPage();
  // Asks only after every settings write in flight has finished.
  base::Task<bool> restartApp();
  base::Task<void> wipeHere(std::optional<std::string> note);
  // Links of other schemes than http, https, mailto and zelkomsg are refused without a call.
  base::Task<bool> openLink(std::string url);
  base::Task<void> shareText(std::string subject, std::string text);
  // Returns at once; the line is redacted before it leaves, and a failure is dropped.
  void devLog(std::string tag, std::string line);
  base::Task<DevLog> devLogRead();
  base::Task<void> devLogClear();

  // Encrypted texts, people and contacts.
  base::Task<E2eState> e2e(std::string address);
  base::Task<std::vector<E2eState>> e2eList();
  base::Task<E2eState> e2eOffer(std::string address);
  base::Task<void> e2eOff(std::string address);
  base::Task<void> e2eVerify(std::string address, bool verified);
  base::Task<void> e2ePlainSeen(std::string address);
  base::Task<void> e2eReset();
  base::Task<std::optional<std::string>> e2eMine();
  base::Task<void> friendSet(std::string address, std::string state);
  base::Task<Person> contact(std::string address);
  using ContactFields = std::vector<std::pair<std::string, std::optional<std::string>>>;
  base::Task<std::vector<ContactFields>> searchContacts(std::string query);
  base::Task<bool> zelkoPeers(std::vector<std::string> addresses);

  // Voice messages, calls and media previews.
  // The longest recording in seconds, or none when recording did not start.
  base::Task<std::optional<std::int64_t>> startVoice(bool file = false);
  base::Task<double> voiceLevel();
  base::Task<std::string> finishVoice();
  base::Task<void> cancelVoice();
  base::Task<std::int64_t> sendVoice(std::vector<std::string> addresses);
  base::Task<void> playVoice(std::int64_t part);
  base::Task<void> pauseVoice();
  base::Task<void> stopVoice();
  // Never fails: zero when unknown. Known lengths are kept; zero ones are asked again.
  base::Task<base::Millis> voiceLength(std::int64_t part);
  static constexpr std::size_t kVoiceLengthCacheSize = 400;
  // Never fails: the empty preview when unknown. The 40 most recently asked previews are kept.
  base::Task<VideoPreview> videoPreview(Attachment attachment);
  static constexpr std::size_t kPreviewCacheSize = 40;
  base::Task<std::optional<std::string>> videoFile(Attachment attachment);
  // Phone only and never failing.
  base::Task<void> callStarted(std::string name, bool video, bool screen = false);
  base::Task<void> callEnded();
  base::Task<void> ringIncoming(Json details);
  base::Task<void> ringEnded();
  base::Task<void> dial(std::string address);
  base::Task<void> callNote(std::string address, std::string body, std::int64_t at, bool out);
  base::Task<Json> voiceSync(Json what);

  // Assistants, phone services and chat backgrounds; none of these fails.
  base::Task<Json> translate(std::string text, std::vector<std::string> known, std::string to, bool wifiOnly);
  base::Task<std::vector<Json>> translateLanguages();
  base::Task<bool> translateModel(std::string tag);
  base::Task<std::string> summaryStatus();
  base::Task<std::optional<std::string>> summarize(std::string text);
  base::Task<std::vector<std::string>> smartReplies(std::vector<Json> messages);
  base::Task<bool> remind(std::int64_t thread, std::string title, std::string body, std::int64_t at);
  base::Task<bool> addEvent(std::string title, std::int64_t begin, bool allDay, std::string notes);
  base::Task<bool> openMap(std::string place);
  base::Task<bool> addContact(std::string address);
  base::Task<bool> addHiddenLists(std::map<std::string, std::int64_t> threads, std::vector<std::string> msgs);
  base::Task<void> notifyInbox(std::string tag, std::string text, std::string title, std::string body,
                               bool group = false);
  base::Task<void> cancelInbox(std::string tag);
  base::Task<Json> telegram(Json what);
  base::Task<Json> signInsOfPhone();
  base::Task<std::optional<std::string>> importBackground(std::string uri, std::string name);
  base::Task<void> deleteBackground(std::string name);
  base::Task<void> shareBackground(std::vector<std::string> addresses, std::int64_t thread, std::string raw);

  // The app network's store, identity and secrets.
  base::Task<Json> buddies(Json what);
  base::Task<std::string> buddiesKept();
  base::Task<void> buddiesKeep(std::string json);
  base::Task<std::vector<Json>> groups();
  base::Task<std::string> groupDraft(std::string id, std::string name, std::vector<std::string> addresses);
  base::Task<Json> groupSave(std::string state);
  base::Task<void> groupNote(std::string id, std::string body);
  base::Task<std::string> groupMember(std::string address);
  base::Task<void> groupTextIn(std::string id, std::string from, std::string body, std::int64_t at);
  base::Task<std::int64_t> groupTextOut(std::string id, std::string body);
  base::Task<void> groupTextState(std::int64_t row, std::string state);
  base::Task<std::int64_t> netTextOut(std::string address, std::string body, std::int64_t at, std::string mid,
                                      std::optional<std::string> state = std::nullopt);
  base::Task<std::optional<std::int64_t>> netTextIn(std::string address, std::string body, std::int64_t at,
                                                    bool fresh, std::string mid);
  base::Task<void> netTextState(std::int64_t id, std::string state);
  base::Task<void> netTextDrop(std::int64_t id);
  base::Task<std::vector<Json>> netHistory(std::optional<std::int64_t> before,
                                           std::optional<std::int64_t> since);
  base::Task<std::int64_t> netHistoryKeep(std::string address, Json rows, std::optional<std::int64_t> readAt);
  base::Task<std::optional<std::map<std::string, std::int64_t>>> netReadMarks();
  base::Task<bool> netReadKeep(std::string address, std::int64_t at);
  base::Task<NetIdentity> netIdentity();
  base::Task<base::Bytes> netSign(base::Bytes message);
  base::Task<std::vector<NetPeer>> netPeers();
  base::Task<void> identityImport(base::Bytes scalar, base::Bytes publicKey);
  base::Task<base::Bytes> identityExport();
  base::Task<bool> identityForget();
  base::Task<void> secretKeep(std::string name, std::string value);
  base::Task<std::optional<std::string>> secretRead(std::string name);
  base::Task<bool> netSmsAvailable();
  base::Task<void> netSmsSend(std::string address, base::Bytes bytes);
  base::Task<std::vector<NetSms>> netSmsDrain();
  base::Task<Json> me(Json what);
  base::Task<Json> handover(Json what);

 private:
  struct Caches;

  base::Task<Json> invoke(std::string method, Json arguments = nullptr);
  // A call whose answer is ignored.
  base::Task<void> command(std::string method, Json arguments = nullptr);
  // A call answered with a map that is handed back with string keys; absent gives an empty map.
  base::Task<Json> envelope(std::string method, Json arguments);
  base::Task<std::optional<base::Bytes>> fetchPhoto(std::string uri);
  base::Task<base::Millis> fetchVoiceLength(std::int64_t part);
  base::Task<VideoPreview> fetchPreview(Attachment attachment);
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
