#include "app/desktop/standalone/standalone_calls.h"

#include <exception>
#include <utility>

#include "app/core/facade/answers.h"
#include "app/core/facade/sms.h"
#include "app/core/records/shape_error.h"
#include "app/desktop/notices/desk_notices.h"
#include "app/desktop/standalone/friends.h"
#include "app/desktop/standalone/standalone_args.h"
#include "app/doviridaz/message/corrections.h"
#include "app/doviridaz/people/buddy.h"
#include "app/net/sealing/net_crypto.h"
#include "base/failure.h"
#include "base/log.h"

namespace desktop {
namespace {

using base::Json;

base::Task<void> done() {
  co_return;
}

// The previous write's failure is not this write's: each write carries the whole store of its moment.
base::Task<void> writeAfter(base::Task<void> previous, std::shared_ptr<StandaloneFiles> files,
                            std::string text) {
  try {
    co_await previous;
  } catch (const std::exception&) {
  }
  files->writeState(text);
}

std::string hexOf(const net::NetKeys& keys) {
  return net::NetCrypto::hex(keys.scalar());
}

}  // namespace

std::shared_ptr<StandaloneCalls> StandaloneCalls::on(StandaloneFiles files) {
  return on(std::move(files), Parts());
}

std::shared_ptr<StandaloneCalls> StandaloneCalls::on(StandaloneFiles files, Parts parts) {
  return std::make_shared<StandaloneCalls>(std::move(files), std::move(parts));
}

StandaloneCalls::StandaloneCalls(StandaloneFiles files, Parts parts)
    : files_(std::make_shared<StandaloneFiles>(std::move(files))),
      parts_(std::move(parts)),
      clock_(parts_.clock ? *parts_.clock : base::Clock::current()),
      writeChain_(done()) {
  if (!parts_.changed)
    parts_.changed = [](std::int64_t thread) { core::Sms::instance().changed().add(thread); };
  if (!parts_.prefsChanged)
    parts_.prefsChanged = [] { core::Sms::instance().prefsChanged().add(core::Signal{}); };
  if (!parts_.showNotice) parts_.showNotice = [](const Json& notice) { DeskNotices::reportFriend(notice); };
  if (!parts_.readNotice) parts_.readNotice = [](std::int64_t thread) { DeskNotices::reportRead(thread); };
  if (!parts_.hasUsername)
    parts_.hasUsername = [this] {
      const auto found = settings_.find("me_username");
      return found != settings_.end() && !found->second.empty();
    };
  UsernameChats::Hooks hooks;
  hooks.people = [this] { return buddyList(); };
  hooks.hasUsername = [this] { return parts_.hasUsername(); };
  hooks.read = [](const std::string& address, std::int64_t at) { Friends::noteReadIfRunning(address, at); };
  hooks.save = [this] { save(); };
  hooks.send = [](std::string address, std::string text) {
    return Friends::send(std::move(address), std::move(text));
  };
  hooks.changed = [this](std::int64_t thread) { parts_.changed(thread); };
  hooks.replyShown = [](std::string_view text) { return doviridaz::dmReplyShown(text); };
  chats_ = std::make_unique<UsernameChats>(std::move(hooks), 0, true, clock_);
}

ChatNotice& StandaloneCalls::notices() {
  if (!notices_)
    notices_ = std::make_unique<ChatNotice>(
        *chats_, [this](const Json& notice) { parts_.showNotice(notice); }, clock_);
  return *notices_;
}

std::vector<ChatPerson> StandaloneCalls::buddyList() const {
  std::vector<ChatPerson> people;
  base::OrderedJson list;
  try {
    list = base::OrderedJson::parse(buddies_);
  } catch (const std::exception&) {
    return people;
  }
  if (!list.is_array()) return people;
  for (const auto& item : list) {
    std::optional<doviridaz::Buddy> buddy = doviridaz::Buddy::fromJson(item);
    if (!buddy) continue;
    people.push_back(
        ChatPerson{buddy->username, buddy->id, buddy->key, buddy->name, buddy->state, buddy->picture});
  }
  return people;
}

void StandaloneCalls::resetMemory() {
  settings_.clear();
  buddies_ = "[]";
  chats_->load(Json::object());
}

base::Task<void> StandaloneCalls::load() {
  files_->open();
  const std::optional<std::string> text = files_->readState();
  if (text) {
    try {
      const Json stored = Json::parse(*text);
      if (!stored.is_object()) throw core::ShapeError("the store is not a map");
      std::map<std::string, std::string> settings;
      if (const Json* prefs = core::present(stored, "prefs")) {
        if (!prefs->is_object()) throw core::ShapeError("\"prefs\" is not a map");
        for (const auto& [key, value] : prefs->items())
          settings[key] = core::textForm(value);
      }
      std::string buddies = "[]";
      if (const Json* kept = core::present(stored, "buddies")) {
        if (!kept->is_string()) throw core::ShapeError("\"buddies\" is not a text");
        buddies = kept->get<std::string>();
      }
      chats_->load(stored);
      settings_ = std::move(settings);
      buddies_ = std::move(buddies);
    } catch (const std::exception& e) {
      base::log::warning("standalone",
                         std::string("the store could not be read and is set aside: ") + e.what());
      resetMemory();
      setAside_ = files_->unreadableState();
    }
  }
  co_await identity();
}

base::Task<void> StandaloneCalls::identity() {
  const std::optional<std::string> kept = co_await files_->readIdentity();
  if (kept && kept->size() == 64) {
    try {
      identity_.emplace(net::NetKeys::fromScalar(net::NetCrypto::unhex(*kept)));
      co_return;
    } catch (const std::exception&) {
      // Not a key: a new identity takes its place below.
    }
  }
  net::NetKeys fresh = net::NetKeys::generate();
  std::string text = hexOf(fresh);
  co_await files_->writeIdentity(std::move(text), false);
  identity_.emplace(std::move(fresh));
}

base::Task<void> StandaloneCalls::loadAgain() {
  std::exception_ptr last;
  for (int attempt = 1; attempt <= kLoadTries; ++attempt) {
    try {
      co_await load();
      co_return;
    } catch (...) {
      last = std::current_exception();
    }
    if (attempt < kLoadTries) co_await base::sleep(parts_.retryWait, clock_);
  }
  std::rethrow_exception(last);
}

std::string StandaloneCalls::storeText() const {
  Json store = Json::object();
  store["prefs"] = settings_;
  store["buddies"] = buddies_;
  const Json chats = chats_->toJson();
  for (const auto& [key, value] : chats.items())
    store[key] = value;
  return store.dump();
}

void StandaloneCalls::save() {
  if (wiped_) return;
  writeChain_ = writeAfter(writeChain_, files_, storeText());
}

base::Task<void> StandaloneCalls::written() {
  base::Task<void> chain = writeChain_;
  co_await chain;
}

base::Task<void> StandaloneCalls::wipe(std::optional<std::string> note) {
  wiped_ = true;
  try {
    co_await written();
  } catch (const std::exception&) {
  }
  co_await files_->wipe();
  resetMemory();
  if (note) {
    Json store = {{"prefs", {{"acct_note", *note}}}};
    try {
      files_->writeState(store.dump());
    } catch (const std::exception& e) {
      base::log::warning("standalone", std::string("the wipe's note was not kept: ") + e.what());
    }
  }
}

base::Task<Json> StandaloneCalls::invokeMethod(std::string method, Json arguments) {
  Json args = arguments.is_object() ? std::move(arguments) : Json::object();
  std::optional<Json> own = co_await ownCall(method, args);
  if (own) co_return std::move(*own);
  if (std::optional<Json> chat = chatCall(method, args)) co_return std::move(*chat);
  if (method == "send") co_return co_await send(std::move(args));
  std::optional<Json> desk = co_await deskCall(method, args);
  if (desk) co_return std::move(*desk);
  co_return Json();
}

base::Task<std::optional<Json>> StandaloneCalls::ownCall(std::string method, Json args) {
  if (method == "netIdentity") {
    if (!identity_) throw zelko::Failure("The identity of this computer is not loaded yet");
    co_return Json{{"id", identity_->id()}, {"key", base::toBase64(identity_->publicKey())}};
  }
  if (method == "netSign") {
    if (!identity_) throw zelko::Failure("The identity of this computer is not loaded yet");
    const base::Bytes message = args::requiredBytes(args, "message");
    co_return core::answers::bytesValue(net::NetCrypto::sign(*identity_, message));
  }
  if (method == "netPeers") {
    if (!identity_) co_return Json::array();
    co_return Json(UsernameChats::peersOf(buddyList(), *identity_));
  }
  if (method == "identityExport") {
    if (!identity_) throw zelko::Failure("The identity of this computer is not loaded yet");
    co_return core::answers::bytesValue(identity_->scalar());
  }
  if (method == "identityImport") {
    if (wiped_) co_return Json();
    base::Bytes scalar = args::requiredBytes(args, "scalar");
    net::NetKeys keys = net::NetKeys::fromScalar(scalar);
    base::wipe(scalar);
    std::string text = hexOf(keys);
    co_await files_->writeIdentity(std::move(text), true);
    identity_.emplace(std::move(keys));
    co_return Json();
  }
  if (method == "secretKeep") {
    if (wiped_) co_return Json();
    const std::string name = args::text(args, "name");
    const std::string value = args::textOrEmpty(args, "value");
    if (value.empty()) {
      co_await files_->deleteSecret(name);
    } else {
      co_await files_->writeSecret(name, value);
    }
    co_return Json();
  }
  if (method == "secretRead") {
    std::string name = args::text(args, "name");
    const std::optional<std::string> kept = co_await files_->readSecret(std::move(name));
    co_return kept ? Json(*kept) : Json();
  }
  if (method == "wipeHere") {
    const Json* note = core::present(args, "note");
    std::optional<std::string> given;
    if (note && note->is_string()) given = note->get<std::string>();
    co_await wipe(given);
    co_return Json();
  }
  if (method == "restartApp") {
    co_await written();
    // This backend never restarts the process: a change of mode is the start routine's.
    co_return Json(false);
  }
  if (method == "prefs") co_return Json(settings_);
  if (method == "setPref") {
    settings_[args::text(args, "key")] = args::text(args, "value");
    save();
    co_return Json();
  }
  if (method == "buddiesKeep") {
    const Json* json = core::present(args, "json");
    buddies_ = json ? core::textForm(*json) : "[]";
    chats_->joinRelabelled();
    save();
    parts_.prefsChanged();
    co_return Json();
  }
  if (method == "buddiesKept") co_return Json(buddies_);
  co_return std::nullopt;
}

}  // namespace desktop
