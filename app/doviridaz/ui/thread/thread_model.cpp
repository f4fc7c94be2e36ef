#include "app/doviridaz/ui/thread/thread_model.h"

#include <algorithm>
#include <cmath>

#include "app/core/records/conversation.h"
#include "app/core/records/file_kind.h"
#include "app/core/state/notes_to_self.h"
#include "app/core/words/translated.h"
#include "app/doviridaz/message/corrections.h"
#include "app/doviridaz/typing/typing.h"
#include "app/doviridaz/ui/thread/link_cards.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "base/text.h"

namespace doviridaz {

using core::Message;

namespace {

bool startsAt(const std::string& address) {
  return !address.empty() && address[0] == '@';
}

std::string afterSlash(const std::string& entry) {
  const auto slash = entry.rfind('/');
  return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// The MIME type a pending attachment shows with: pictures all as JPEG, known documents as themselves.
std::string pendingType(const std::string& entry) {
  if (entry.rfind("content:", 0) == 0) return "image/jpeg";
  static const std::map<std::string, std::string> known = {
      {"pdf", "application/pdf"}, {"txt", "text/plain"},     {"zip", "application/zip"},
      {"mp4", "video/mp4"},       {"mp3", "audio/mpeg"},     {"ogg", "audio/ogg"},
      {"m4a", "audio/mp4"},       {"mov", "video/quicktime"}};
  const std::string ending = core::file_kind::endingOf(afterSlash(entry));
  auto it = known.find(ending);
  return it == known.end() ? "image/jpeg" : it->second;
}

std::u16string utf16(const std::string& text) {
  std::u16string out;
  for (char32_t cp : looks::codePoints(text)) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Calls whose answer the screen does not wait for; their failures change nothing.
base::Task<void> quietly(base::Task<void> call) {
  try {
    co_await std::move(call);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

}  // namespace

base::Json ReportedMessage::toJson() const {
  base::Json out = {{"f", sender}, {"n", name}, {"a", at}, {"t", text}};
  if (reported) out["r"] = true;
  if (mine) out["m"] = true;
  return out;
}

base::Task<void> ThreadNeighbours::addFriend(std::string) {
  throw zelko::Failure("friends can't be added from here yet");
  co_return;
}

base::Task<void> ThreadNeighbours::sendFilesToFriend(std::string, std::vector<std::string>) {
  throw NotSent("pictures and files to a friend need an Corvel account on this device");
  co_return;
}

ThreadModel::ThreadModel(core::Sms& sms, core::AppState* state, ThreadNeighbours& neighbours, ThreadOpen open,
                         base::Clock& clock)
    : sms_(sms),
      state_(state),
      neighbours_(neighbours),
      open_(std::move(open)),
      clock_(clock),
      people_(open_.people),
      text_(open_.draft.value_or("")) {
  e2e_.state = "none";
  foldReactions_ = flag("fold_reactions");
  // A thread reopens with as many messages as it had when it was last closed in this run.
  if (auto spot = ScrollMemory::of(spotKey()); spot && spot->held)
    limit_ = std::max<std::int64_t>(120, *spot->held);
  lastText_ = text_.text();
}

ThreadModel::~ThreadModel() {
  onChange = nullptr;
  onToast = nullptr;
  onSheet = nullptr;
  onEffect = nullptr;
  if (textListener_) text_.removeListener(textListener_);
}

void ThreadModel::changed() {
  if (onChange) onChange();
}

void ThreadModel::toast(std::string text, bool danger) {
  if (onToast) onToast(std::move(text), danger);
}

void ThreadModel::setFlag(const std::string& key, bool on) {
  if (state_) state_->setFlag(key, on);
  changed();
}

core::Moment ThreadModel::now() const {
  return core::Moment{std::chrono::milliseconds(clock_.epochMs())};
}

// ---- set-up and lifecycle ----

void ThreadModel::start() {
  if (started_) return;
  started_ = true;
  const bool front = inFront();
  std::optional<std::int64_t> open = front ? std::optional<std::int64_t>(open_.thread) : std::nullopt;
  quietly(sms_.setOpenThread(open));
  load(front);
  loadMms();
  if (people_.empty()) loadPeople();
  changes_ = sms_.changed().listen([this](const std::int64_t& id) {
    if (id == open_.thread || id < 0) load(inFront());
  });
  typingOut_ = std::make_unique<TypingOut>(
      [this](bool on) {
        if (auto g = group()) {
          neighbours_.typing("group:" + g->id, on);
        } else if (groupId_) {
          neighbours_.typing("group:" + *groupId_, on);
        } else if (people_.size() == 1 && neighbours_.isFriend(people_[0].address)) {
          neighbours_.typing("friend:" + people_[0].address, on);
        }
      },
      clock_);
  textListener_ = text_.addListener([this] { textChanged(); });
  neighboursListener_ = neighbours_.listen([this](ThreadNeighbours::Change change) {
    switch (change) {
      case ThreadNeighbours::Change::friends:
        loadE2e();
        break;
      case ThreadNeighbours::Change::groups:
        changed();
        break;
      case ThreadNeighbours::Change::devices:
        load(false);
        break;
    }
  });
  if (!open_.draft) readDraft();
}

void ThreadModel::stop() {
  if (!started_) return;
  started_ = false;
  quietly(sms_.setOpenThread(std::nullopt));
  changes_ = {};
  neighbours_.unlisten(neighboursListener_);
  draftTimer_.cancel();
  recorderEvents_.reset();
  if (recordingLimit_) quietly(sms_.cancelVoice());
  recordingLimit_.reset();
  quietly(sms_.stopVoice());
  if (!editing_) quietly(sms_.setDraft(open_.thread, text_.text()));
  if (typingOut_) typingOut_->dispose();
  typingOut_.reset();
  ScrollMemory::hold(spotKey(), static_cast<int>(limit_));
}

void ThreadModel::resumed() {
  quietly(sms_.setOpenThread(open_.thread));
  load(true);
  loadMms();
}

void ThreadModel::paused() {
  quietly(sms_.setOpenThread(std::nullopt));
}

void ThreadModel::settingsChanged() {
  const bool fold = flag("fold_reactions");
  if (fold == foldReactions_) return;
  foldReactions_ = fold;
  if (messages_) load(false);
}

void ThreadModel::textChanged() {
  if (text_.text() == lastText_) return;
  lastText_ = text_.text();
  if (typingOut_) typingOut_->changed(editing_ ? std::string() : text_.text());
  if (!editing_) {
    draftTimer_ = base::Timer(
        base::Millis(500), [this] { quietly(sms_.setDraft(open_.thread, text_.text())); }, clock_);
  }
  changed();
}

base::Task<void> ThreadModel::readDraft() {
  co_await base::boundTo(lifetime_);
  try {
    auto draft = co_await sms_.draft(open_.thread);
    if (draft && !draft->empty() && text_.text().empty()) text_.setText(*draft);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> ThreadModel::loadPeople() {
  co_await base::boundTo(lifetime_);
  try {
    auto people = co_await sms_.people(open_.thread);
    people_ = std::move(people);
    changed();
    loadE2e();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

// ---- loading ----

base::Task<void> ThreadModel::load(bool markRead) {
  co_await base::boundTo(lifetime_);
  loadE2e();
  const std::int64_t limit = limit_;
  std::vector<Message> raw;
  try {
    raw = co_await sms_.messages(open_.thread, limit);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    co_return;  // the last good list stays
  }
  EditFold edits = foldCorrections(raw);
  Folded folded = foldReactions_ ? foldReactions(edits.messages) : Folded{edits.messages, {}};
  messages_ = raw;
  hasOlder_ = static_cast<std::int64_t>(raw.size()) >= limit;
  readingOlder_ = false;
  pending_ = settledPending(pending_, raw, now());
  std::vector<Message> lines = withNotes(folded.messages, !hasOlder_);
  if (!pending_.empty()) lines.insert(lines.begin(), pending_.begin(), pending_.end());
  std::optional<Message> newest;
  if (!folded.messages.empty()) newest = folded.messages.front();
  folded_.messages = std::move(lines);
  folded_.reactions = std::move(folded.reactions);
  corrected_ = std::move(edits.corrected);
  playReactions();
  if (newest && newestKey_ && newest->key() != *newestKey_ && newest->state != "failed") playFor(*newest);
  newestKey_ = newest ? newest->key() : std::string();
  bool incoming = false;
  for (const auto& m : raw)
    if (!m.outgoing) incoming = true;
  if (markRead && !markedOnce_) {
    markedOnce_ = true;
    for (auto m = raw.rbegin(); m != raw.rend(); ++m)
      if (!m->outgoing && !m->read) {
        firstUnreadKey_ = m->key();
        break;
      }
  }
  if (markRead && incoming) quietly(sms_.markRead(open_.thread));
  if (isGroup())
    for (const auto& m : raw) {
      if (m.outgoing || m.address.empty() || senders_.count(m.address)) continue;
      core::Person who{m.address, std::nullopt, std::nullopt, std::nullopt};
      for (const auto& p : people_)
        if (samePerson(m.address, p.address)) {
          who = p;
          break;
        }
      senders_[m.address] = who;
    }
  changed();
}

std::vector<Message> ThreadModel::withNotes(std::vector<Message> list, bool whole) const {
  if (people_.size() != 1) return list;
  const std::string address = people_[0].address;
  std::vector<ThreadNote> notes = neighbours_.notesFor(address);
  // Device notes only for a sealed friend; move notes only for a friend known by username.
  const bool friendSealed = e2e_.on() && neighbours_.isFriend(address);
  std::optional<core::Moment> cutOff;
  if (!list.empty()) cutOff = list.back().date;
  bool added = false;
  for (const auto& note : notes) {
    if (note.notice == "device" && !friendSealed) continue;
    if (note.notice != "device" && !startsAt(address)) continue;
    const core::Moment at{std::chrono::milliseconds(note.at)};
    if (!whole && cutOff && at < *cutOff) continue;
    Message line;
    line.id = note.notice == "device" ? -note.at : ~note.at;
    line.kind = note.notice;
    line.notice = note.notice;
    line.address = address;
    line.body = note.body;
    line.date = at;
    list.push_back(std::move(line));
    added = true;
  }
  if (added)
    std::stable_sort(list.begin(), list.end(),
                     [](const Message& a, const Message& b) { return a.date > b.date; });
  return list;
}

base::Task<void> ThreadModel::loadE2e() {
  co_await base::boundTo(lifetime_);
  loadName();
  if (isGroup() || people_.empty()) co_return;
  try {
    auto e2e = co_await sms_.e2e(people_[0].address);
    e2e_ = std::move(e2e);
    changed();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> ThreadModel::loadName() {
  co_await base::boundTo(lifetime_);
  try {
    auto row = co_await sms_.conversation(open_.thread);
    std::optional<std::string> name = row ? row->name : std::nullopt;
    std::optional<std::string> groupId = row ? row->group : std::nullopt;
    if (name != name_ || groupId != groupId_) {
      name_ = std::move(name);
      groupId_ = std::move(groupId);
      changed();
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> ThreadModel::loadMms() {
  co_await base::boundTo(lifetime_);
  try {
    auto mms = co_await sms_.mmsStatus();
    mms_ = std::move(mms);
    changed();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> ThreadModel::readOlder() {
  co_await base::boundTo(lifetime_);
  if (!hasOlder_ || readingOlder_) co_return;
  readingOlder_ = true;
  limit_ += 300;
  changed();
  co_await load(false);
}

void ThreadModel::playFor(const Message& message) {
  if (!flag("effects")) return;
  effectKey_ = message.key();
  auto said = looks::sentWith(message.body);
  if (auto effect = looks::effectFor(message.body); effect && onEffect) onEffect(*effect, said.text);
}

void ThreadModel::playReactions() {
  const auto at = now();
  std::optional<std::pair<looks::ScreenEffect, std::string>> chosen;
  for (const auto& [key, reactions] : folded_.reactions)
    for (const auto& r : reactions) {
      const std::string tag = key + "|" + r.who + "|" + r.emoji;
      if (!playedReactions_.insert(tag).second) continue;
      auto effect = looks::effectForReaction(r.emoji);
      if (!effect) continue;
      if (std::chrono::abs(at - r.at) > std::chrono::seconds(45)) continue;
      std::string caption;
      for (const auto& m : folded_.messages)
        if (m.key() == key) caption = looks::sentWith(m.body).text;
      chosen = std::make_pair(*effect, caption);
    }
  if (chosen && flag("effects") && onEffect) onEffect(chosen->first, chosen->second);
}

// ---- what the thread is ----

bool ThreadModel::byName() const {
  if (people_.empty()) return false;
  return std::all_of(people_.begin(), people_.end(),
                     [](const core::Person& p) { return startsAt(p.address); });
}

bool ThreadModel::notes() const {
  return people_.size() == 1 && core::isNotes(std::string_view(people_[0].address));
}

std::string ThreadModel::usagePage() const {
  if (people_.size() > 1) return "conversation/group";
  if (people_.empty()) return "conversation/text";
  return startsAt(people_[0].address) ? "conversation/friend" : "conversation/text";
}

std::string ThreadModel::title() const {
  if (open_.earlierNotes) return core::t("Earlier notes");
  if (auto g = group()) return g->title;
  if (people_.empty()) return name_.value_or("");
  if (isGroup()) return name_ ? *name_ : core::Conversation::peopleTitle(people_);
  return people_[0].label();
}

std::optional<std::string> ThreadModel::subtitle() const {
  auto g = group();
  if (!g && !groupId_) {
    if (isGroup()) return std::to_string(people_.size()) + " people";
    if (e2e_.on()) {
      const bool buddy = e2e_.friendState == "yes";
      if (buddy) return e2e_.verified ? "Friend · verified" : "Friend · encrypted";
      return e2e_.verified ? "Encrypted · verified" : "Encrypted";
    }
    if (!people_.empty() && people_[0].name && !people_[0].name->empty()) return people_[0].address;
    return std::nullopt;
  }
  if (!g) return "Group";
  return std::to_string(g->members) + (g->members == 1 ? " member" : " members");
}

std::optional<std::string> ThreadModel::closed() const {
  if (open_.earlierNotes) return core::t("Written before Notes became one note. Write in Notes now.");
  auto g = group();
  if (!g && !groupId_) return std::nullopt;
  if (g && g->gone) return "You are no longer in this group.";
  if (desktop()) return "Write in this group from your phone for now.";
  return std::nullopt;
}

// ---- lines ----

const std::vector<Reaction>* ThreadModel::reactionsOf(const std::string& key) const {
  auto it = folded_.reactions.find(key);
  return it == folded_.reactions.end() || it->second.empty() ? nullptr : &it->second;
}

std::set<std::string> ThreadModel::ownReactions(const Message& message) const {
  std::set<std::string> own;
  if (auto* list = reactionsOf(message.key()))
    for (const auto& r : *list)
      if (r.who.empty()) own.insert(r.emoji);
  return own;
}

std::optional<std::string> ThreadModel::typingChat() const {
  if (auto g = group()) return Typing::groupChat(g->id);
  if (groupId_) return Typing::groupChat(*groupId_);
  if (people_.size() == 1 && neighbours_.isFriend(people_[0].address))
    return Typing::friendChat(people_[0].address);
  return std::nullopt;
}

std::string ThreadModel::typistName(const std::string& id) const {
  std::optional<std::string> groupId;
  if (auto g = group()) groupId = g->id;
  if (!groupId) groupId = groupId_;
  if (groupId) {
    if (auto name = neighbours_.memberName(*groupId, id); name && !name->empty()) return *name;
  }
  if (people_.size() == 1) return people_[0].label();
  return "Someone";
}

std::optional<core::Person> ThreadModel::senderOf(const Message& message) const {
  if (auto it = senders_.find(message.address); it != senders_.end()) return it->second;
  return std::nullopt;
}

std::string ThreadModel::nameOf(const Message& message) const {
  if (message.outgoing) return "You";
  if (auto it = senders_.find(message.address); it != senders_.end()) return it->second.label();
  if (people_.size() == 1) return people_[0].label();
  return message.address.empty() ? "They" : message.address;
}

std::string ThreadModel::reactedBy(const std::string& reactor) const {
  if (reactor == "?") return "Someone";
  if (reactor.empty()) return "You";
  if (auto it = senders_.find(reactor); it != senders_.end()) return it->second.label();
  for (const auto& p : people_)
    if (samePerson(reactor, p.address)) return p.label();
  return reactor;
}

std::optional<std::string> ThreadModel::reactorName(const std::string& reactor) const {
  if (reactor == "?") return std::nullopt;
  // In a one-to-one thread every reactor but the user is the other person, however the address is written.
  if (!reactor.empty() && people_.size() == 1 && !senders_.count(reactor) &&
      !samePerson(reactor, people_[0].address))
    return people_[0].label();
  return reactedBy(reactor);
}

std::string ThreadModel::lineText(const Message& line) const {
  const std::string name =
      line.notice && (*line.notice == "device" || *line.notice == "moved" || *line.notice == "contested")
          ? (people_.empty() ? std::string() : people_[0].label())
          : nameOf(line);
  return noticeText(line, name, e2e_.safety && !e2e_.safety->empty() && !people_.empty());
}

bool ThreadModel::canRetry(const Message& message) const {
  return sms_.can(message.kind == "mms" ? "resendMms" : "deleteMessage");
}

std::string ThreadModel::statusOf(const Message& message, const std::string& time) const {
  return statusText(message, time, canRetry(message));
}

void ThreadModel::gone(const Message& line) {
  // The line may live in the list this drops it from.
  const Message message = line;
  std::vector<Message> before = messages_.value_or(std::vector<Message>{});
  const std::string key = message.key();
  vanishing_.erase(key);
  auto drop = [&key](std::vector<Message>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&key](const Message& m) { return m.key() == key; }),
               list.end());
  };
  if (messages_) drop(*messages_);
  drop(folded_.messages);
  changed();
  deleteGone(message, std::move(before));
}

base::Task<void> ThreadModel::deleteGone(Message message, std::vector<Message> before) {
  co_await base::boundTo(lifetime_);
  try {
    co_await sms_.deleteMessage(message);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    messages_ = std::move(before);
    toast("Couldn't delete: " + saidOf(std::current_exception()), true);
  }
  load(false);
}

// ---- the composer ----

void ThreadModel::addPicked(std::vector<std::string> entries) {
  for (auto& e : entries)
    if (picked_.size() < kMostPicked) picked_.push_back(std::move(e));
  changed();
}

void ThreadModel::removePicked(const std::string& entry) {
  auto it = std::find(picked_.begin(), picked_.end(), entry);
  if (it == picked_.end()) return;
  picked_.erase(it);
  changed();
}

base::Task<void> ThreadModel::attach() {
  co_await base::boundTo(lifetime_);
  try {
    auto chosen = co_await sms_.pickImages();
    if (chosen.empty()) co_return;
    addPicked(std::move(chosen));
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> ThreadModel::attachFiles() {
  co_await base::boundTo(lifetime_);
  try {
    auto chosen = co_await sms_.pickFiles();
    if (chosen.empty()) co_return;
    const std::size_t room = kMostPicked - std::min(kMostPicked, picked_.size());
    const bool dropped = chosen.size() > room;
    chosen.resize(std::min(chosen.size(), room));
    addPicked(std::move(chosen));
    if (dropped) toast("Up to 5 files go with one message.");
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast("Couldn't add that: " + saidOf(std::current_exception()), true);
  }
}

std::optional<Buddy> ThreadModel::creditFriend() const {
  return creditFriendOf(people_, isGroup(), sms_.paired(), sms_.calls().kind() == core::CallsKind::deskOwn,
                        neighbours_.friends());
}

std::vector<core::Choice> ThreadModel::friendChoices() {
  std::vector<core::Choice> out;
  if (picked_.size() < kMostPicked && sms_.can("sendPictures"))
    out.emplace_back("Photos", "image", [this] { attach(); });
  if (picked_.size() < kMostPicked) {
    out.emplace_back("Files", "file", [this] { attachFiles(); });
    out.back().hint = "Sealed, as your messages are";
  }
  // Offered only where the credit send exists; never a dead entry.
  if (!notes() && neighbours_.creditOn())
    if (auto buddy = creditFriend()) {
      const Buddy to = *buddy;
      out.emplace_back("Send tessarin", "sparkles",
                       [this, to] { neighbours_.sendCredit(to, [this] { load(false); }); });
      out.back().hint = "A little tessarin to say thanks";
    }
  return out;
}

bool ThreadModel::plusOpensMenu() {
  if (editing_ || friendChoices().empty()) return false;
  const bool linked = sms_.paired() && sms_.calls().kind() != core::CallsKind::deskOwn;
  return creditFriend().has_value() || (notes() && !linked);
}

std::string ThreadModel::writerOf(const Message& message) const {
  if (message.outgoing) return "yourself";
  if (auto it = senders_.find(message.address); it != senders_.end()) return it->second.label();
  if (people_.size() == 1) return people_[0].label();
  return message.address.empty() ? "them" : message.address;
}

bool ThreadModel::pictureMode() const {
  return !isZelko() && (people_.size() >= 2 || !picked_.empty());
}

bool ThreadModel::encryptedMode() const {
  return e2e_.on() && !pictureMode();
}

bool ThreadModel::canSend() const {
  const bool words = !base::trimmed(text_.text()).empty();
  if (editing_) return words;
  return (words || !picked_.empty()) && !sending_;
}

bool ThreadModel::hasContent() const {
  return !text_.text().empty() || !picked_.empty() || editing_.has_value();
}

std::string ThreadModel::placeholder() const {
  if (isZelko() || (sms_.standalone() && !encryptedMode())) return "Message";
  if (pictureMode()) return "Picture message";
  return encryptedMode() ? "Encrypted message" : "Text message";
}

std::optional<std::string> ThreadModel::countLine() const {
  if (pictureMode() || editing_) return std::nullopt;
  const std::string& text = text_.text();
  std::int64_t length = 0;
  std::int64_t one = 160, part = 153;
  if (encryptedMode()) {
    const auto n = static_cast<double>(base::trimmed(text).size());
    length = static_cast<std::int64_t>(std::ceil((n + 28) * 4 / 3)) + 9;
  } else {
    length = static_cast<std::int64_t>(utf16(text).size());
    for (char32_t cp : looks::codePoints(text))
      if (cp > 127) {
        one = 70;
        part = 67;
        break;
      }
  }
  const std::int64_t texts = length <= one ? 1 : (length + part - 1) / part;
  if (texts <= 1) return std::nullopt;
  if (encryptedMode()) return std::to_string(texts) + " texts once encrypted";
  return std::to_string(length) + " · " + std::to_string(texts) + " texts";
}

std::optional<std::string> ThreadModel::readinessLine() const {
  if (!pictureMode() || editing_ || !mms_) return std::nullopt;
  if (!mms_->sim) return "There is no SIM for texts.";
  if (mms_->allowed == false) return "The carrier has picture messaging switched off for this SIM.";
  if (mms_->dataOn == false) return "Mobile data is off. Picture messages need it, even on Wi-Fi.";
  return std::nullopt;
}

bool ThreadModel::plusAttaches() const {
  return sms_.can("sendPictures") && !isZelko() && !byName() && !editing_ && picked_.size() < kMostPicked;
}

// ---- voice messages ----

bool ThreadModel::canRecord() const {
  const bool extras = !isZelko() && !byName() && !editing_ && !people_.empty();
  return sms_.can("sendVoice") && sms_.canRecordVoice() && extras && !sending_ && picked_.empty();
}

bool ThreadModel::canSticker() const {
  const bool extras = !isZelko() && !byName() && !editing_ && !people_.empty();
  return sms_.can("sendSticker") && extras && !sending_ && picked_.empty();
}

std::string stickerName(const std::string& path) {
  const auto slash = path.rfind('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const char* ending : {".webp", ".png"}) {
    const std::string e = ending;
    if (file.size() >= e.size() && file.compare(file.size() - e.size(), e.size(), e) == 0) {
      file.resize(file.size() - e.size());
      break;
    }
  }
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  if (const auto up = folder.rfind('/'); up != std::string::npos) folder = folder.substr(up + 1);
  return folder + "-" + file;
}

base::Task<void> ThreadModel::sendSticker(std::string path, std::optional<base::Bytes> picture) {
  co_await base::boundTo(lifetime_);
  std::vector<std::string> addresses;
  for (const auto& p : people_)
    addresses.push_back(p.address);
  if (addresses.empty() || sending_) co_return;
  sending_ = true;
  changed();
  try {
    if (!picture) throw zelko::Failure("the sticker's picture couldn't be read");
    co_await sms_.sendSticker(addresses, std::move(*picture), stickerName(path));
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast("Couldn't send the sticker: " + saidOf(std::current_exception()), true);
  }
  sending_ = false;
  changed();
  co_await load(false);
}

base::Task<void> ThreadModel::record() {
  co_await base::boundTo(lifetime_);
  if (sending_ || recordingLimit_) co_return;
  std::optional<std::int64_t> seconds;
  try {
    seconds = co_await sms_.startVoice();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast(saidOf(std::current_exception()), true);
    co_return;
  }
  if (!seconds) {
    toast("Allow the microphone for Corvel in Android's settings to record a voice message.", true);
    co_return;
  }
  if (!recorderEvents_)
    recorderEvents_ = sms_.voiceStopped().listen([this](const core::Signal&) {
      if (!recordingLimit_) return;
      recordingLimit_.reset();
      changed();
      toast("The recording was thrown away when you left Corvel.");
    });
  recordingLimit_ = *seconds;
  changed();
}

base::Task<void> ThreadModel::sendVoice() {
  co_await base::boundTo(lifetime_);
  std::vector<std::string> addresses;
  for (const auto& p : people_)
    addresses.push_back(p.address);
  if (addresses.empty() || sending_) {
    discardVoice();
    co_return;
  }
  recordingLimit_.reset();
  sending_ = true;
  changed();
  try {
    co_await sms_.sendVoice(addresses);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast("Couldn't send the voice message: " + saidOf(std::current_exception()), true);
  }
  sending_ = false;
  changed();
  load(false);
}

void ThreadModel::discardVoice() {
  quietly(sms_.cancelVoice());
  recordingLimit_.reset();
  changed();
}

// ---- banners ----

namespace {

ThreadModel::Banner bannerOf(std::string key, std::string text, std::string icon = "lock",
                             bool warn = false) {
  ThreadModel::Banner b;
  b.key = std::move(key);
  b.text = std::move(text);
  b.icon = std::move(icon);
  b.warn = warn;
  return b;
}

}  // namespace

std::vector<ThreadModel::Banner> ThreadModel::banners() const {
  std::vector<Banner> out;
  if (isGroup() || people_.empty()) {
    if (e2e_.friendState == "want" || e2e_.friendState == "asked")
      out.push_back(
          bannerOf("banner-asked", "Friend request sent. Waiting for them to accept.", "user-check"));
    return out;
  }
  const core::Person& p = people_[0];
  const std::string label = p.label();
  const std::string id = std::to_string(open_.thread);
  auto self = const_cast<ThreadModel*>(this);
  if (!sms_.paired() && e2e_.on() && e2e_.friendState == "invited" && neighbours_.friendsPresent()) {
    Banner b = bannerOf(
        "banner-invited",
        label + " wants to add you as a friend. Friends chat over the internet, encrypted, not by text.",
        "user-plus");
    b.action = "Accept";
    b.onAction = [self] { self->e2eAction("accept"); };
    b.onClose = [self] { self->e2eAction("decline"); };
    out.push_back(std::move(b));
  }
  const bool offersFriend =
      !sms_.paired() && neighbours_.offersFriendship(e2e_) && flag("friend_banner_" + id);
  if (offersFriend) {
    Banner b = bannerOf("banner-add-friend",
                        label + " has Corvel too. Friends chat over the internet, encrypted, not by text.",
                        "user-plus");
    b.action = "Add friend";
    b.onAction = [self] { self->e2eAction("add"); };
    b.onClose = [self, id] { self->setFlag("friend_banner_" + id, false); };
    out.push_back(std::move(b));
  }
  if (e2e_.friendState == "want" || e2e_.friendState == "asked")
    out.push_back(
        bannerOf("banner-asked", "Friend request sent. Waiting for " + label + " to accept.", "user-check"));
  if (!offersFriend && sms_.can("e2eOffer") && e2e_.offerable() && flag("e2e_banner_" + id)) {
    Banner b = bannerOf("banner-e2e-offer",
                        label + " has Corvel too. Encrypt this conversation for better security?");
    b.action = "Turn on";
    b.onAction = [self] { self->e2eAction("start"); };
    b.onClose = [self, id] { self->setFlag("e2e_banner_" + id, false); };
    out.push_back(std::move(b));
  }
  if (e2e_.plainWarning()) {
    const bool canOff = sms_.can("e2eOff");
    Banner b = bannerOf(
        "banner-plain",
        label + "'s " +
            (e2e_.plain == 1 ? std::string("last text") : "last " + std::to_string(e2e_.plain) + " texts") +
            " came without encryption. They may have turned it off or changed phones, and then can't read "
            "what "
            "you send." +
            (canOff ? "" : " Turn it off from the phone."),
        "triangle-alert", true);
    if (canOff) {
      b.action = "Turn off";
      b.onAction = [self] { self->e2eAction("stop"); };
    }
    if (sms_.can("e2ePlainSeen")) b.onClose = [self] { self->e2eAction("plainSeen"); };
    out.push_back(std::move(b));
  }
  if (sms_.can("e2eOffer") &&
      (e2e_.state == "pending" || (e2e_.state == "offered" && e2e_.friendState.empty()))) {
    Banner b = bannerOf("banner-e2e-wait", "");
    if (e2e_.state == "offered") {
      b.text = "Waiting for " + label + " to accept encryption";
    } else if (e2e_.changed) {
      // Reviewing a new key needs the encryption choices, which live with the network screens.
      b.text = label + " sent a NEW encryption key";
    } else {
      b.text = label + " wants to encrypt this conversation";
      b.action = "Turn on";
      b.onAction = [self] { self->e2eAction("accept"); };
    }
    out.push_back(std::move(b));
  }
  return out;
}

base::Task<void> ThreadModel::e2eAction(std::string which) {
  co_await base::boundTo(lifetime_);
  if (people_.empty()) co_return;
  const std::string address = people_[0].address;
  const std::string label = people_[0].label();
  try {
    if (which == "start" || which == "accept") {
      if (which == "accept" && e2e_.friendState == "invited") {
        co_await neighbours_.answerFriend(address, true);
        toast("You and " + label + " are friends");
      } else {
        co_await sms_.e2eOffer(address);
        toast(which == "start" ? "Key sent. Encryption starts when " + label + " accepts."
                               : "Encryption is on with " + label);
      }
    } else if (which == "decline") {
      co_await neighbours_.answerFriend(address, false);
    } else if (which == "stop") {
      co_await sms_.e2eOff(address);
      toast("Encryption is off with " + label + ". Texts go as ordinary texts again.");
    } else if (which == "add") {
      co_await neighbours_.addFriend(address);
      toast("Friend request sent to " + label);
    } else if (which == "plainSeen") {
      co_await sms_.e2ePlainSeen(address);
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    const std::string said = saidOf(std::current_exception());
    if (which == "start" || (which == "accept" && e2e_.friendState != "invited"))
      toast("Couldn't send the key: " + said, true);
    else if (which == "stop")
      toast("Couldn't turn it off: " + said, true);
    else if (which == "add")
      toast("Couldn't ask: " + said, true);
  }
  co_await loadE2e();
  load(false);
}

// ---- sending ----

void ThreadModel::showPending(const std::string& text, const std::vector<std::string>& entries) {
  const std::int64_t micros = clock_.epochMs() * 1000;
  Message p;
  p.id = -micros;
  p.kind = "pending";
  p.body = text;
  p.date = now();
  p.outgoing = true;
  p.state = "sending";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    core::Attachment a;
    a.id = -((micros % 1'000'000'000) * 10) - static_cast<std::int64_t>(i);
    a.name = afterSlash(entries[i]);
    a.type = pendingType(entries[i]);
    p.parts.push_back(std::move(a));
  }
  pending_.insert(pending_.begin(), p);
  folded_.messages.insert(folded_.messages.begin(), p);
  changed();
}

void ThreadModel::dropPending(const Message& message) {
  const std::string key = message.key();
  auto it =
      std::find_if(pending_.begin(), pending_.end(), [&key](const Message& m) { return m.key() == key; });
  if (it == pending_.end()) return;
  pending_.erase(it);
  auto& lines = folded_.messages;
  lines.erase(std::remove_if(lines.begin(), lines.end(), [&key](const Message& m) { return m.key() == key; }),
              lines.end());
  changed();
}

base::Task<void> ThreadModel::send() {
  co_await base::boundTo(lifetime_);
  const std::string words{base::trimmed(text_.text())};
  if ((words.empty() && picked_.empty()) || sending_) co_return;
  std::vector<std::string> addresses;
  for (const auto& p : people_)
    addresses.push_back(p.address);
  if (addresses.empty()) co_return;
  const std::vector<std::string> entries = picked_;
  const std::optional<Message> reply = replyingTo_;
  std::string sent = words;
  if (reply && !words.empty()) {
    Message quoted = *reply;
    quoted.body = looks::sentWith(quoted.body).text;
    sent = dmReplyBody(quoted, words);
  }
  if (reply) replyingTo_.reset();
  const std::string page = usagePage();
  base::OrderedJson usage = {
      {"chat", "thread"}, {"kind", page.substr(page.rfind('/') + 1)}, {"files", entries.size()}};
  neighbours_.capture("message_sent", std::move(usage));
  std::optional<Message> pending;
  if (!sent.empty() || !entries.empty()) {
    showPending(sent, entries);
    pending = pending_.front();
  }
  sending_ = true;
  picked_.clear();
  text_.setText("");
  lastText_.clear();
  draftTimer_.cancel();
  quietly(sms_.setDraft(open_.thread, ""));
  changed();
  try {
    if (isZelko()) {
      co_await sendWords(sent);
    } else {
      const bool one = addresses.size() == 1;
      const bool direct = !sms_.paired() ||
                          (sms_.calls().kind() == core::CallsKind::deskOwn && one && startsAt(addresses[0]));
      bool went = false;
      if (entries.empty() && one && !sent.empty() && direct) {
        const std::string to = addresses[0];
        const std::string body = sent;
        went = co_await neighbours_.sendFriendText(to, body);
      }
      if (!went && !entries.empty() && one && direct && startsAt(addresses[0])) {
        const std::string to = addresses[0];
        co_await neighbours_.sendFilesToFriend(to, entries);
        if (!sent.empty()) {
          const std::string body = sent;
          const bool wordsWent = co_await neighbours_.sendFriendText(to, body);
          if (!wordsWent)
            throw NotSent("the files went, the words did not: " +
                          neighbours_.friendRefusal().value_or("no connection"));
        }
        if (pending) dropPending(*pending);
        went = true;
      }
      const bool named = std::any_of(addresses.begin(), addresses.end(), startsAt);
      if (!went && named) {
        if (!entries.empty())
          throw NotSent(
              "pictures and files go to a friend by username from the phone itself, or from a computer with "
              "an "
              "account of its own");
        if (direct)
          throw NotSent(neighbours_.friendRefusal().value_or(
              "no connection. A friend by username is reached over the internet, through the relay"));
        throw NotSent(
            "a friend by username is written to from the phone itself, or from a computer with an account of "
            "its "
            "own");
      }
      if (!went) {
        const std::string body = sent;
        const std::vector<std::string> files = entries;
        const std::int64_t thread = co_await sms_.send(addresses, body, files);
        if (follow && open_.thread < 0 && thread > 0 && thread != open_.thread &&
            (!messages_ || messages_->empty()))
          follow(thread, people_);
      }
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    const std::string said = saidOf(std::current_exception());
    if (pending) dropPending(*pending);
    text_.setText(words);
    lastText_ = words;
    for (const auto& e : entries)
      picked_.push_back(e);
    if (reply && !replyingTo_) replyingTo_ = reply;
    toast("Couldn't send: " + said, true);
  }
  sending_ = false;
  changed();
  load(false);
}

base::Task<void> ThreadModel::sendWords(std::string text) {
  if (!isZelko()) {
    std::vector<std::string> addresses;
    for (const auto& p : people_)
      addresses.push_back(p.address);
    const std::int64_t thread = co_await sms_.send(addresses, text);
    if (follow && open_.thread < 0 && thread > 0 && (!messages_ || messages_->empty()))
      follow(thread, people_);
    co_return;
  }
  if (auto reason = closed()) throw NotSent(*reason);
  auto g = group();
  const std::string id = g ? g->id : groupId_.value_or("");
  const bool went = co_await neighbours_.sendGroupText(id, text);
  if (!went) throw NotSent("no connection. A group of friends needs the internet");
}

// ---- editing ----

bool ThreadModel::canEdit(const Message& m) const {
  return m.outgoing && !m.body.empty() && m.state != "sending" && m.state != "pending_download" &&
         m.state != "downloading" && m.kind != "pending";
}

void ThreadModel::startReply(const Message& message) {
  if (editing_) cancelEdit();
  replyingTo_ = message;
  changed();
  if (onFocusComposer) onFocusComposer();
}

std::optional<ScheduleTarget> ThreadModel::scheduleTarget() const {
  if (people_.empty()) return std::nullopt;
  std::string addresses, labels;
  for (const auto& person : people_) {
    addresses += (addresses.empty() ? "" : ",") + person.address;
    labels += (labels.empty() ? "" : ", ") + person.label();
  }
  if (!isZelko()) return ScheduleTarget{"text", addresses, labels};
  if (closed()) return std::nullopt;
  auto g = group();
  return ScheduleTarget{"group", g ? g->id : *groupId_, labels};
}

void ThreadModel::scheduled() {
  text_.setText("");
  lastText_.clear();
  draftTimer_.cancel();
  quietly(sms_.setDraft(open_.thread, ""));
  changed();
}

void ThreadModel::stopReplying() {
  replyingTo_.reset();
  changed();
}

void ThreadModel::startEdit(const Message& message) {
  if (!editing_) draftBeforeEdit_ = text_.text();
  replyingTo_.reset();
  editing_ = message;
  lastText_ = message.body;
  text_.setText(message.body);
  if (typingOut_) typingOut_->changed("");
  changed();
  if (onFocusComposer) onFocusComposer();
}

void ThreadModel::cancelEdit() {
  editing_.reset();
  const std::string back = std::move(draftBeforeEdit_);
  draftBeforeEdit_.clear();
  lastText_ = back;
  text_.setText(back);
  changed();
}

bool ThreadModel::upEdits(int modifiers) {
  if (editing_ || !sms_.can("editMessage")) return false;
  if (!text_.text().empty() || modifiers != 0) return false;
  const Message* best = nullptr;
  for (const auto& m : folded_.messages)
    if (canEdit(m) && (!best || m.date > best->date)) best = &m;
  if (!best) return false;
  startEdit(*best);
  return true;
}

base::Task<void> ThreadModel::saveEdit() {
  co_await base::boundTo(lifetime_);
  if (!editing_) co_return;
  const std::string words{base::trimmed(text_.text())};
  const Message message = *editing_;
  if (words.empty() || words == base::trimmed(message.body)) {
    cancelEdit();
    co_return;
  }
  if (message.state == "failed") {
    cancelEdit();
    co_await retry(message, words);
    co_return;
  }
  ThreadSheet sheet;
  sheet.title = "Texts can't be changed on the other person's phone. Send them the change?";
  sheet.choices.emplace_back("Send correction", "send",
                             [this, message, words] { applyEdit(message, words, true); });
  sheet.choices.emplace_back("Change on this phone only", "pencil",
                             [this, message, words] { applyEdit(message, words, false); });
  if (onSheet) onSheet(std::move(sheet));
}

base::Task<void> ThreadModel::applyEdit(Message message, std::string words, bool correction) {
  co_await base::boundTo(lifetime_);
  cancelEdit();
  try {
    co_await sms_.editMessage(message, words);
    if (correction) co_await sendWords(correctionText(words));
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast("Couldn't edit: " + saidOf(std::current_exception()), true);
  }
  co_await load(false);
}

// ---- the message menu ----

const std::vector<std::string>& ThreadModel::quickReactions() {
  static const std::vector<std::string> quick = {"❤️", "👍", "👎", "😂", "‼️", "❓",
                                                 "😮",      "😢", "🙏", "🎉", "🔥"};
  return quick;
}

std::vector<core::Choice> ThreadModel::menuFor(const Message& m) {
  std::vector<core::Choice> out;
  if (m.kind == "pending") return out;
  if (isSettled(m) && !people_.empty()) out.emplace_back("Reply", "reply", [this, m] { startReply(m); });
  if (!m.body.empty())
    out.emplace_back("Copy text", "copy", [this, m] {
      if (copy) copy(m.body);
      toast("Copied");
    });
  if (canEdit(m) && sms_.can("editMessage"))
    out.emplace_back(m.state == "failed" ? "Edit and send again" : "Edit", "pencil",
                     [this, m] { startEdit(m); });
  if (m.edited && m.original) out.emplace_back("Show original", "clock", [this, m] { showOriginal(m); });
  if (m.state == "failed" && canRetry(m))
    out.emplace_back("Send again", "rotate-ccw", [this, m] { retry(m); });
  if (looks::effectFor(m.body))
    out.emplace_back("Play effect", "sparkles", [this, m] {
      if (onEffect) onEffect(*looks::effectFor(m.body), looks::sentWith(m.body).text);
    });
  if (!isLine(m))
    for (auto& c : neighbours_.pluginEntries(m))
      out.push_back(std::move(c));
  const bool reportable = byName() || isZelko();
  if (reportable && !m.outgoing && !isLine(m)) out.emplace_back("Report", "flag", [this, m] { report(m); });
  if (sms_.can("deleteMessage"))
    out.emplace_back(
        "Delete message", "trash",
        [this, m] {
          vanishing_.insert(m.key());
          changed();
        },
        true);
  return out;
}

void ThreadModel::showOriginal(const Message& m) {
  ThreadSheet sheet;
  sheet.title = "First sent as:\n" + m.original.value_or("");
  sheet.choices.emplace_back("Copy original", "copy", [this, m] {
    if (copy) copy(m.original.value_or(""));
    toast("Copied");
  });
  if (onSheet) onSheet(std::move(sheet));
}

void ThreadModel::showMenu(const Message& m) {
  if (m.kind == "pending") return;
  ThreadSheet sheet;
  sheet.choices = menuFor(m);
  if (!m.body.empty()) {
    sheet.title = m.body;
    if (utf16(m.body).size() > 80) {
      // Cut on code points so an emoji is never split.
      std::string cut;
      std::size_t units = 0;
      for (char32_t cp : looks::codePoints(m.body)) {
        units += cp >= 0x10000 ? 2 : 1;
        if (units > 80) break;
        cut += looks::utf8Of(cp);
      }
      sheet.title = cut + "…";
    }
  }
  if (isSettled(m)) {
    sheet.reactions = ownReactions(m);
    sheet.react = [this, m](const std::string& emoji) { react(m, emoji); };
  }
  if (onSheet) onSheet(std::move(sheet));
}

base::Task<void> ThreadModel::retry(Message message, std::optional<std::string> body) {
  co_await base::boundTo(lifetime_);
  try {
    if (!isZelko() && message.kind == "mms") {
      co_await sms_.resendMms(message.id, body);
    } else {
      co_await sms_.deleteMessage(message);
      co_await sendWords(body.value_or(message.body));
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast("Couldn't send: " + saidOf(std::current_exception()), true);
  }
  co_await load(false);
}

base::Task<void> ThreadModel::react(Message message, std::string emoji) {
  co_await base::boundTo(lifetime_);
  const bool takeBack = ownReactions(message).count(emoji) > 0;
  base::OrderedJson usage = {{"chat", "thread"}, {"on", !takeBack}};
  neighbours_.capture("reaction_added", std::move(usage));
  try {
    co_await sendWords(reactionText(emoji, message, takeBack));
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast("Couldn't send the reaction: " + saidOf(std::current_exception()), true);
  }
  co_await load(false);
}

void ThreadModel::showReactions(const std::vector<Reaction>& reactions) {
  ThreadSheet sheet;
  sheet.title = "Reactions";
  for (auto r = reactions.rbegin(); r != reactions.rend(); ++r)
    sheet.choices.emplace_back(r->emoji + "   " + reactedBy(r->who), "user-round", [] {});
  if (onSheet) onSheet(std::move(sheet));
}

ReportTarget ThreadModel::reportTarget(const Message& m) const {
  auto fromOf = [this](const Message& x) -> std::string {
    if (!x.address.empty()) return x.address;
    return people_.size() == 1 ? people_[0].address : std::string();
  };
  const std::string username = state_ ? state_->choice("me_username", "") : std::string();
  std::vector<const Message*> considered;
  for (auto it = folded_.messages.rbegin(); it != folded_.messages.rend(); ++it)
    if (it->kind != "pending" && !isLine(*it)) considered.push_back(&*it);
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < considered.size(); ++i)
    if (considered[i]->key() == m.key()) at = i;
  ReportTarget target;
  const std::string from = fromOf(m);
  if (startsAt(from)) {
    target.username = from.substr(1);
    std::transform(target.username.begin(), target.username.end(), target.username.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  target.name = nameOf(m);
  if (name_) {
    target.where = *name_;
  } else if (auto g = group()) {
    target.where = g->title;
  } else if (people_.size() == 1) {
    target.where = people_[0].label();
  }
  auto entry = [&](const Message& x) {
    ReportedMessage r;
    r.mine = x.outgoing;
    r.sender = x.outgoing ? (username.empty() ? "me" : "@" + username) : fromOf(x);
    r.name = nameOf(x);
    r.at = x.date.time_since_epoch().count();
    r.text = x.body;
    return r;
  };
  if (!at) {
    ReportedMessage r;
    r.sender = from;
    r.name = nameOf(m);
    r.at = m.date.time_since_epoch().count();
    r.text = m.body;
    r.reported = true;
    target.messages.push_back(std::move(r));
    return target;
  }
  const std::size_t first = *at >= 5 ? *at - 5 : 0;
  const std::size_t last = std::min(considered.size() - 1, *at + 5);
  for (std::size_t i = first; i <= last; ++i) {
    ReportedMessage r = entry(*considered[i]);
    std::string cut;
    std::size_t count = 0;
    for (char32_t cp : looks::codePoints(r.text)) {
      if (++count > 1000) break;
      cut += looks::utf8Of(cp);
    }
    r.text = std::move(cut);
    r.reported = i == *at;
    target.messages.push_back(std::move(r));
  }
  return target;
}

void ThreadModel::report(const Message& message) {
  if (!openReport || !openReport(reportTarget(message))) toast("No review key to seal the report to.", true);
}

}  // namespace doviridaz
