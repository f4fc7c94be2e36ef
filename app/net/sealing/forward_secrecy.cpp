#include "app/net/sealing/forward_secrecy.h"

#include <algorithm>

#include "app/net/sealing/net_crypto.h"
#include "base/failure.h"

namespace net {
namespace {

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kRotateAfter = 6 * kHour;
constexpr std::int64_t kPrekeyLife = 38 * kDay;
constexpr std::int64_t kBundleLife = 7 * kDay;
constexpr std::int64_t kAheadLimit = kDay;
constexpr std::int64_t kReplacedAnnounced = 30 * kDay;
constexpr std::int64_t kOldSightingLife = 7 * kDay;
constexpr std::int64_t kOldRewriteAfter = kHour;
constexpr std::size_t kMaxPeerDevices = 8;
constexpr base::Millis kSaveDelay{2000};

constexpr const char* kPrekeysKey = "fs_prekeys";
constexpr const char* kPeersKey = "fs_peers";
constexpr const char* kSeenKey = "fs_seen";
constexpr const char* kPassedKey = "fs_passed";
constexpr const char* kOldKey = "fs_old";

// Fire-and-forget store writes: their errors are logged by the task runtime, never lost silently.
void detach(base::Task<void> write) {
  (void)write;
}

}  // namespace

ForwardSecrecy::ForwardSecrecy(std::string deviceId, FsStore& settings, FsStore& secrets, base::Clock& clock,
                               FsWorker& worker, MlKem768 kem)
    : deviceId_(std::move(deviceId)),
      settings_(settings),
      secrets_(secrets),
      clock_(clock),
      worker_(worker),
      kem_(std::move(kem)) {
  if (!isLowerHex(deviceId_, 32)) throw zelko::Failure("a device is named by 32 hex digits");
}

void ForwardSecrecy::setReplaced(std::string device, std::int64_t at) {
  replacedDevice_ = std::move(device);
  replacedAt_ = at;
}

base::Task<bool> ForwardSecrecy::tryLoad() {
  co_await base::boundTo(lifetime_);
  if (loaded_) co_return true;
  bool ok = true;
  try {
    co_await load();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    ok = false;
  }
  if (!ok) loaded_ = false;
  co_return ok;
}

base::Task<void> ForwardSecrecy::load() {
  co_await base::boundTo(lifetime_);
  prekeys_.clear();
  const auto stored = co_await secrets_.read(kPrekeysKey);
  if (stored && !stored->empty()) {
    const auto list = base::parseJson(*stored);
    if (!list || !list->is_array()) throw std::runtime_error("the stored prekeys are not a list");
    for (const auto& item : *list) {
      if (auto prekey = Prekey::fromJson(item)) prekeys_.push_back(std::move(*prekey));
    }
  }
  peers_.clear();
  seen_.clear();
  passed_.clear();
  old_.clear();
  const std::pair<const char*, void (ForwardSecrecy::*)(const std::string&)> sections[] = {
      {kPeersKey, &ForwardSecrecy::readPeers},
      {kSeenKey, &ForwardSecrecy::readSeen},
      {kPassedKey, &ForwardSecrecy::readPassed},
      {kOldKey, &ForwardSecrecy::readOld}};
  for (const auto& [key, reader] : sections) {
    std::optional<std::string> text;
    try {
      text = co_await settings_.read(key);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
    if (!text || text->empty()) continue;
    try {
      (this->*reader)(*text);
    } catch (...) {
      // A malformed section keeps what was read before the fault.
    }
  }
  loaded_ = true;
  co_await refresh();
}

void ForwardSecrecy::readPeers(const std::string& text) {
  const auto json = base::parseJson(text);
  if (!json || !json->is_object()) return;
  for (const auto& [peer, devices] : json->items()) {
    if (!devices.is_object()) continue;
    std::map<std::string, FsBundle> kept;
    for (const auto& [device, bundleJson] : devices.items()) {
      if (auto bundle = FsBundle::fromJson(bundleJson)) kept.emplace(bundle->device, std::move(*bundle));
    }
    if (!kept.empty()) peers_[peer] = std::move(kept);
  }
}

void ForwardSecrecy::readSeen(const std::string& text) {
  const auto json = base::parseJson(text);
  if (!json || !json->is_array()) return;
  for (const auto& pair : *json) {
    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
      seen_.set(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
}

void ForwardSecrecy::readPassed(const std::string& text) {
  const auto json = base::parseOrderedJson(text);
  if (!json) return;
  if (json->is_array()) {
    for (const auto& key : *json) {
      if (key.is_string()) passed_.set(key.get<std::string>(), 1);
    }
  } else if (json->is_object()) {
    for (const auto& [key, count] : json->items()) {
      if (count.is_number_integer()) passed_.set(key, count.get<int>());
    }
  }
}

void ForwardSecrecy::readOld(const std::string& text) {
  const auto json = base::parseJson(text);
  if (!json || !json->is_object()) return;
  for (const auto& [peer, value] : json->items()) {
    if (value.is_number_integer()) {
      old_[peer][""] = value.get<std::int64_t>();
    } else if (value.is_object()) {
      for (const auto& [device, at] : value.items()) {
        if (at.is_number_integer()) old_[peer][device] = at.get<std::int64_t>();
      }
    }
  }
}

const Prekey* ForwardSecrecy::newest() const {
  const Prekey* best = nullptr;
  for (const Prekey& prekey : prekeys_) {
    if (best == nullptr || prekey.made() > best->made()) best = &prekey;
  }
  return best;
}

bool ForwardSecrecy::due() const {
  const Prekey* top = newest();
  if (top == nullptr || !top->seed() || now() - top->made() >= kRotateAfter) return true;
  return std::any_of(prekeys_.begin(), prekeys_.end(),
                     [this](const Prekey& p) { return now() - p.made() >= kPrekeyLife; });
}

base::Task<void> ForwardSecrecy::refresh() {
  if (!refreshing_.valid() || refreshing_.isDone()) refreshing_ = runRefresh();
  return refreshing_;
}

Prekey ForwardSecrecy::makePrekey(const std::vector<Prekey>& kept) const {
  std::string id;
  do {
    id = NetCrypto::hex(NetCrypto::randomBytes(4));
  } while (std::any_of(kept.begin(), kept.end(), [&](const Prekey& p) { return p.id() == id; }));
  return Prekey(id, NetKeys::generate(), now(), NetCrypto::randomBytes(64));
}

base::Task<void> ForwardSecrecy::runRefresh() {
  co_await base::boundTo(lifetime_);
  if (!loaded_) co_return;
  const std::int64_t at = now();
  std::vector<Prekey> kept;
  std::set<std::string> expired;
  for (const Prekey& prekey : prekeys_) {
    if (at - prekey.made() >= kPrekeyLife) {
      expired.insert(prekey.id());
    } else {
      kept.push_back(prekey);
    }
  }
  std::size_t top = kept.size();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (top == kept.size() || kept[i].made() > kept[top].made()) top = i;
  }
  if (top == kept.size() || at - kept[top].made() >= kRotateAfter || kept[top].made() - at > kAheadLimit) {
    kept.push_back(makePrekey(kept));
  } else if (!kept[top].seed()) {
    kept[top] = Prekey(kept[top].id(), kept[top].keys(), kept[top].made(), NetCrypto::randomBytes(64));
  } else if (expired.empty()) {
    co_return;
  }
  base::Json list = base::Json::array();
  for (const Prekey& prekey : kept)
    list.push_back(prekey.toJson());
  std::string text = list.dump();
  co_await secrets_.write(kPrekeysKey, text);
  base::wipe(text.data(), text.size());
  prekeys_ = std::move(kept);
  if (!expired.empty()) {
    seen_.eraseIf([&](const auto& item) { return expired.count(item.second) != 0; });
    scheduleSave();
  }
}

void ForwardSecrecy::scheduleSave() {
  if (saveTimer_.isActive()) return;
  saveTimer_ = base::Timer(
      kSaveDelay, [this] { detach(flush()); }, clock_);
}

base::Task<void> ForwardSecrecy::flush() {
  co_await base::boundTo(lifetime_);
  saveTimer_.cancel();
  if (!loaded_) co_return;
  base::Json seen = base::Json::array();
  for (const auto& [key, prekeyId] : seen_)
    seen.push_back({key, prekeyId});
  base::OrderedJson passed = base::OrderedJson::object();
  for (const auto& [key, count] : passed_)
    passed[key] = count;
  co_await settings_.write(kSeenKey, seen.dump());
  co_await settings_.write(kPassedKey, passed.dump());
}

base::Task<void> ForwardSecrecy::wipe() {
  co_await base::boundTo(lifetime_);
  prekeys_.clear();
  peers_.clear();
  seen_.clear();
  old_.clear();
  passed_.clear();
  saveTimer_.cancel();
  co_await secrets_.write(kPrekeysKey, "");
  co_await settings_.write(kPeersKey, "");
  co_await settings_.write(kSeenKey, "");
  co_await settings_.write(kOldKey, "");
}

void ForwardSecrecy::writePeers() {
  if (!loaded_) return;
  base::OrderedJson json = base::OrderedJson::object();
  for (const auto& [peer, devices] : peers_) {
    base::OrderedJson byDevice = base::OrderedJson::object();
    for (const auto& [device, bundle] : devices)
      byDevice[device] = bundle.toJson();
    json[peer] = std::move(byDevice);
  }
  detach(settings_.write(kPeersKey, json.dump()));
}

void ForwardSecrecy::writeOld() {
  if (!loaded_) return;
  base::Json json = base::Json::object();
  for (const auto& [peer, devices] : old_)
    json[peer] = devices;
  detach(settings_.write(kOldKey, json.dump()));
}

std::vector<FsBundle> ForwardSecrecy::targets(const std::string& peerId) {
  const auto peer = peers_.find(peerId);
  if (peer == peers_.end()) return {};
  const std::int64_t at = now();
  const auto removed =
      std::erase_if(peer->second, [&](const auto& item) { return at - item.second.made >= kBundleLife; });
  std::vector<FsBundle> live;
  for (const auto& [device, bundle] : peer->second) {
    if (device != deviceId_) live.push_back(bundle);
  }
  if (removed > 0) {
    if (peer->second.empty()) peers_.erase(peer);
    writePeers();
  }
  return live;  // std::map keeps them sorted by device id
}

std::set<std::string> ForwardSecrecy::devicesOf(const std::string& peerId) {
  std::set<std::string> devices;
  for (const FsBundle& bundle : targets(peerId))
    devices.insert(bundle.device);
  return devices;
}

bool ForwardSecrecy::heard(const std::string& peerId, const base::Json& json) {
  auto parsed = FsBundle::fromJson(json);
  if (!parsed || parsed->device == deviceId_) return false;
  FsBundle bundle = std::move(*parsed);
  const std::int64_t at = now();

  bool unnamedOld = false;
  if (auto old = old_.find(peerId); old != old_.end()) {
    if (auto unnamed = old->second.find(""); unnamed != old->second.end()) {
      unnamedOld = at - unnamed->second < kOldSightingLife;
    }
    if (old->second.erase(bundle.device) > 0) {
      if (old->second.empty()) old_.erase(old);
      writeOld();
    }
  }
  if (bundle.made - at > kAheadLimit) return false;

  auto peer = peers_.find(peerId);
  if (peer != peers_.end()) {
    if (auto stored = peer->second.find(bundle.device); stored != peer->second.end()) {
      FsBundle& current = stored->second;
      if (current.made == bundle.made && current.prekeyId == bundle.prekeyId) {
        FsBundle updated = current.withPq(bundle.held, bundle.q ? bundle.q : current.q, bundle.wantsPq);
        const bool changed = !FsBundle::samePq(current, updated);
        current = std::move(updated);
        if (changed) writePeers();
        return false;
      }
      if (current.made >= bundle.made) return false;
    }
  }

  auto& devices = peers_[peerId];
  devices[bundle.device] = bundle;
  while (devices.size() > kMaxPeerDevices) {
    auto oldest = devices.begin();
    for (auto it = devices.begin(); it != devices.end(); ++it) {
      if (it->second.made < oldest->second.made) oldest = it;
    }
    devices.erase(oldest);
  }
  writePeers();
  if (onBundle_) onBundle_(peerId, bundle, unnamedOld);
  return true;
}

std::optional<FsBundle> ForwardSecrecy::bundleFor(const std::string& peerId,
                                                  const std::string& ownAccountId) {
  const Prekey* top = newest();
  if (top == nullptr) return std::nullopt;
  FsBundle bundle;
  bundle.device = deviceId_;
  bundle.prekeyId = top->id();
  bundle.key = top->keys().publicKey();
  bundle.made = top->made();
  if (pqWith(peerId, ownAccountId)) {
    const auto live = targets(peerId);
    const MlKemKeyPair* pair = top->kem(kem_);
    const bool someLack = live.empty() || std::any_of(live.begin(), live.end(), [&](const FsBundle& t) {
                            return !t.held.count(top->id());
                          });
    if (pair != nullptr && someLack) bundle.q = pair->ek;
    for (const FsBundle& target : live) {
      if (target.q) bundle.held.insert(target.prekeyId);
    }
    bundle.wantsPq = pqPreferred_;
  }
  if (replacedDevice_ && now() - replacedAt_ < kReplacedAnnounced) bundle.replaces = replacedDevice_;
  return bundle;
}

bool ForwardSecrecy::pqWith(const std::string& peerId, const std::string& ownAccountId) {
  if (pqPreferred_) return true;
  const auto wants = [](const std::vector<FsBundle>& list) {
    return std::any_of(list.begin(), list.end(), [](const FsBundle& b) { return b.wantsPq; });
  };
  if (wants(targets(peerId))) return true;
  return peerId != ownAccountId && wants(targets(ownAccountId));
}

bool ForwardSecrecy::pqReady(const std::string& peerId, const std::vector<FsBundle>& list,
                             const std::string& ownAccountId) {
  return !list.empty() &&
         std::all_of(list.begin(), list.end(), [](const FsBundle& b) { return b.q.has_value(); }) &&
         pqWith(peerId, ownAccountId);
}

bool ForwardSecrecy::needsOld(const std::string& peerId) const {
  const auto old = old_.find(peerId);
  if (old == old_.end()) return false;
  const std::int64_t at = now();
  for (const auto& [device, seen] : old->second) {
    if (at - seen >= kOldSightingLife) continue;
    if (!device.empty() || at < oldBuildsCopiedUntil) return true;
  }
  return false;
}

void ForwardSecrecy::sawOld(const std::string& peerId, const std::string& deviceId) {
  const std::int64_t at = now();
  auto& devices = old_[peerId];
  const auto previous = devices.find(deviceId);
  const bool rewrite = previous == devices.end() || at - previous->second > kOldRewriteAfter;
  devices[deviceId] = at;
  if (deviceId.empty() && onOldDevice_) onOldDevice_(peerId);
  if (rewrite) writeOld();
}

}  // namespace net
