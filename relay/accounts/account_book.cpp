#include "relay/accounts/account_book.h"

#include <algorithm>
#include <array>

#include "base/bytes.h"
#include "relay/accounts/wallet_signature.h"
#include "relay/hub/hub_crypto.h"
#include "relay/move/relay_move_statement.h"

namespace relay {

namespace {

constexpr std::array<const char*, 11> kWords = {"acct-put",    "acct-find",    "acct-text",  "acct-get",
                                                "acct-seed",   "acct-devices", "acct-hello", "acct-leave",
                                                "acct-delete", "acct-move",    "acct-wasnt"};
constexpr const char* kBindLabel = "zelko-account bind v1|";

constexpr const char* kUnreadable = "That request can't be read.";
constexpr const char* kNotSigned = "That request isn't signed by this account.";
constexpr const char* kStale = "That request is out of date. Try again.";
constexpr const char* kBusy = "Too many account requests. Try again in an hour.";
constexpr const char* kNoAccount = "No account has that username.";
constexpr const char* kWrongPassword = "That password isn't right.";
constexpr const char* kFull = "This account holds as many devices as it can.";

base::OrderedJson err(const std::string& about, const std::string& sentence) {
  base::OrderedJson answer;
  answer["dir"] = "err";
  answer["about"] = about;
  answer["err"] = sentence;
  return answer;
}

base::OrderedJson reply(const std::string& dir) {
  base::OrderedJson answer;
  answer["dir"] = dir;
  return answer;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool isHexOf(const std::string& text, std::size_t n) {
  return text.size() == n && std::all_of(text.begin(), text.end(),
                                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// An address as the relay keeps it: "0x" and 40 hex digits, lower-cased; empty when it is not one.
std::string addressOf(const base::Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return {};
  std::string text = lower(it->get<std::string>());
  if (text.size() != 42 || text.compare(0, 2, "0x") != 0 || !isHexOf(text.substr(2), 40)) return {};
  return text;
}

std::optional<std::string> textOf(const base::Json& json, const char* key, std::size_t most) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string() || it->get_ref<const std::string&>().size() > most)
    return std::nullopt;
  return it->get<std::string>();
}

std::string tidyName(std::string name) {
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
  name = lower(name);
  name.erase(0, name.find_first_not_of('@') == std::string::npos ? name.size() : name.find_first_not_of('@'));
  return name;
}

// The password key's parameters as a password-sealed backup states them; null when the text is not one.
base::OrderedJson kdfOf(const std::string& sealed) {
  const auto json = base::parseJson(sealed);
  if (!json || !json->is_object()) return {};
  const auto m = base::readInt(*json, "m"), t = base::readInt(*json, "t"), p = base::readInt(*json, "p");
  const std::string s = base::readString(*json, "s");
  if (base::readInt(*json, "v") != 1 || base::readString(*json, "k") != "argon2id" || !m || !t || !p ||
      s.empty() || !base::fromBase64(s) || base::readString(*json, "c").empty())
    return {};
  base::OrderedJson kdf;
  kdf["v"] = 1;
  kdf["k"] = "argon2id";
  kdf["m"] = *m;
  kdf["t"] = *t;
  kdf["p"] = *p;
  kdf["s"] = s;
  return kdf;
}

}  // namespace

AccountBook::AccountBook(std::filesystem::path folder, Now now, IdOfName idOfName)
    : shelf_(std::move(folder)), now_(std::move(now)), idOfName_(std::move(idOfName)) {
  shelf_.forEach([&](const base::Json& json) {
    auto record = AccountRecord::fromJson(json);
    if (!record) return;
    if (!record->id.empty()) addressOfId_[record->id] = record->address;
    accounts_[record->address] = std::move(*record);
  });
}

bool AccountBook::isAccountWord(const std::string& dir) {
  return std::any_of(kWords.begin(), kWords.end(), [&](const char* word) { return dir == word; });
}

const AccountRecord* AccountBook::find(const std::string& address) const {
  const auto it = accounts_.find(lower(address));
  return it == accounts_.end() ? nullptr : &it->second;
}

AccountRecord& AccountBook::recordOf(const std::string& address) {
  auto& record = accounts_[address];
  record.address = address;
  return record;
}

void AccountBook::keep(const AccountRecord& record) {
  shelf_.put(record.address.substr(2), record.toJson());
}

const AccountRecord* AccountBook::byName(const base::Json& request) {
  const auto name = textOf(request, "name", 64);
  if (!name || !idOfName_) return nullptr;
  const auto id = idOfName_(tidyName(*name));
  if (!id) return nullptr;
  const auto address = addressOfId_.find(*id);
  if (address == addressOfId_.end()) return nullptr;
  const AccountRecord* record = find(address->second);
  return record && !record->pw.empty() ? record : nullptr;
}

std::optional<std::string> AccountBook::checkSigned(const ServiceAsker& asker, const base::Json& request,
                                                    const std::string& op, Signed& out) {
  const auto body = textOf(request, "body", 3 * kMostBackup);
  const auto sig = textOf(request, "sig", 130);
  if (!body || !sig) return kUnreadable;
  auto parsed = base::parseJson(*body);
  if (!parsed || !parsed->is_object()) return kUnreadable;
  const std::string address = addressOf(*parsed, "a");
  const auto at = base::readInt(*parsed, "at");
  if (base::readString(*parsed, "op") != op || address.empty() || !at) return kUnreadable;
  const auto signer = walletSigner(*body, *sig);
  if (!signer || *signer != address) return kNotSigned;
  // Counted once the account itself asked, so no one else can spend its hour.
  if (!perAccount_.take(address, now_())) return kBusy;
  // The request names the relay id it was sent under, so one seen on another connection is not taken.
  if (base::readString(*parsed, "by") != asker.id) return kNotSigned;
  const std::int64_t now = now_();
  if (*at > now + kSkewMs || *at < now - kSkewMs) return kStale;
  const std::string hash = crypto::sha256Hex(*body);
  const AccountRecord* known = find(address);
  if (known && known->took(hash)) return kStale;
  if (!known && !newPerAsker_.take(asker.id, now)) return kBusy;
  out.body = std::move(*parsed);
  out.address = address;
  out.hash = hash;
  return std::nullopt;
}

base::OrderedJson AccountBook::answer(const ServiceAsker& asker, const base::Json& request) {
  const std::string dir = base::readString(request, "dir");
  if (!perAsker_.take(asker.id, now_())) return err(dir, kBusy);
  try {
    if (dir == "acct-hello") return hello(asker, request);
    if (dir == "acct-find") return findName(request);
    if (dir == "acct-get") return get(asker, request);
    if (dir == "acct-leave") return leave(asker, request);
    if (dir == "acct-text") return err(dir, "This server doesn't text sign-in codes.");
    if (dir == "acct-move") return move(asker, request);
    static const std::array<std::pair<const char*, const char*>, 5> signedOps = {{{"acct-seed", "seed"},
                                                                                  {"acct-put", "put"},
                                                                                  {"acct-devices", "devices"},
                                                                                  {"acct-wasnt", "wasnt"},
                                                                                  {"acct-delete", "delete"}}};
    for (const auto& [word, op] : signedOps) {
      if (dir != word) continue;
      Signed checked;
      if (auto problem = checkSigned(asker, request, op, checked)) return err(dir, *problem);
      Answer out;
      if (dir == "acct-seed")
        out = seed(checked);
      else if (dir == "acct-put")
        out = put(checked);
      else if (dir == "acct-devices")
        out = devices(checked, request);
      else if (dir == "acct-wasnt")
        out = wasnt(checked);
      else
        out = remove(checked);
      // The request is remembered with the change, so a replay after a restart is still one.
      if (out["dir"] != "err" && dir != "acct-delete") {
        auto& record = recordOf(checked.address);
        record.took(checked.hash, *base::readInt(checked.body, "at"), now_(), kSkewMs);
        keep(record);
      }
      return out;
    }
  } catch (const std::exception&) {
    // A record that could not be written is not answered as kept.
    return err(dir, "The relay couldn't keep that. Try again later.");
  }
  return err(dir, kUnreadable);
}

AccountBook::Answer AccountBook::hello(const ServiceAsker& asker, const base::Json& request) {
  const std::string address = addressOf(request, "a");
  const auto d = textOf(request, "d", kMostField);
  if (address.empty() || !d) return err("acct-hello", kUnreadable);
  const auto h = textOf(request, "h", kMostField);
  Answer answer = reply("acct-hello");
  auto it = accounts_.find(address);
  AccountRecord* record = it == accounts_.end() ? nullptr : &it->second;
  const AccountDeviceEntry* entry = record ? record->device(*d) : nullptr;
  answer["known"] = entry != nullptr;
  if (entry) {
    answer["hm"] = h.has_value() && entry->h == *h;
    answer["n"] = entry->n;
    // Only the device itself, signed in under its own id, marks itself seen; at most once an hour.
    const std::int64_t now = now_();
    if (!entry->h.empty() && entry->h == asker.id && now - entry->seen >= HourlyBudget::kHourMs) {
      for (auto& own : record->devices)
        if (own.d == *d) own.seen = now;
      keep(*record);
    }
  } else {
    answer["account"] = record != nullptr && record->exists();
    if (record && record->removed.contains(*d)) answer["removed"] = record->removed[*d];
  }
  if (record && !record->moved.is_null()) answer["moved"] = record->moved;
  return answer;
}

AccountBook::Answer AccountBook::seed(const Signed& request) {
  Answer answer = reply("acct-seed");
  const AccountRecord* record = find(request.address);
  if (!record || record->seed.empty()) {
    answer["none"] = true;
    return answer;
  }
  answer["blob"] = record->seed;
  answer["pw"] = record->pw;
  return answer;
}

AccountBook::Answer AccountBook::put(const Signed& request) {
  const base::Json& body = request.body;
  const auto id = textOf(body, "id", 32);
  const auto key = textOf(body, "key", 64);
  const auto bind = textOf(body, "bind", 128);
  const auto pw = textOf(body, "pw", kMostBackup);
  const auto seedText = textOf(body, "seed", kMostBackup);
  const auto pwv = textOf(body, "pwv", 64);
  if (!id || !key || !bind || !pw || !seedText || !pwv || seedText->empty() || !isHexOf(*pwv, 64))
    return err("acct-put", kUnreadable);
  const auto keyBytes = base::fromBase64(*key);
  const auto bindBytes = base::fromBase64(*bind);
  if (!keyBytes || !bindBytes || !crypto::isKey(*keyBytes) || crypto::nameOf(*keyBytes) != *id)
    return err("acct-put", kUnreadable);
  if (!crypto::verify(*keyBytes, base::bytesOf(kBindLabel + request.address), *bindBytes))
    return err("acct-put", "That identity isn't bound to this account.");
  base::OrderedJson kdf = kdfOf(*pw);
  if (kdf.is_null()) return err("acct-put", kUnreadable);

  AccountRecord& record = recordOf(request.address);
  if (!record.id.empty() && record.id != *id) {
    const auto other = addressOfId_.find(record.id);
    if (other != addressOfId_.end() && other->second == record.address) addressOfId_.erase(other);
  }
  record.id = *id;
  record.key = *key;
  record.pw = *pw;
  record.seed = *seedText;
  record.pwv = lower(*pwv);
  record.kdf = std::move(kdf);
  addressOfId_[record.id] = record.address;
  return reply("acct-put");
}

AccountBook::Answer AccountBook::devices(const Signed& request, const base::Json& raw) {
  AccountRecord& record = recordOf(request.address);
  const base::Json& body = request.body;
  if (const auto add = body.find("add"); add != body.end()) {
    if (!add->is_object()) return err("acct-devices", kUnreadable);
    const auto d = textOf(*add, "d", kMostField), n = textOf(*add, "n", kMostField),
               p = textOf(*add, "p", kMostField);
    const auto h = add->contains("h") ? textOf(*add, "h", kMostField) : std::optional<std::string>("");
    if (!d || d->empty() || !n || !p || !h) return err("acct-devices", kUnreadable);
    const std::int64_t now = now_();
    auto same = std::find_if(record.devices.begin(), record.devices.end(),
                             [&](const AccountDeviceEntry& e) { return e.d == *d; });
    if (same != record.devices.end()) {
      same->n = *n;
      same->p = *p;
      same->h = *h;
      same->seen = now;
    } else {
      if (record.devices.size() >= kMostDevices) return err("acct-devices", kFull);
      record.devices.push_back(AccountDeviceEntry{*d, *h, *n, *p, now, now});
    }
    record.removed.erase(*d);
  } else if (const auto gone = body.find("remove"); gone != body.end()) {
    if (!gone->is_string() || gone->get_ref<const std::string&>().size() > kMostField)
      return err("acct-devices", kUnreadable);
    const std::string d = gone->get<std::string>();
    std::erase_if(record.devices, [&](const AccountDeviceEntry& e) { return e.d == d; });
    base::OrderedJson proof;
    proof["body"] = raw["body"];
    proof["sig"] = raw["sig"];
    record.removed.erase(d);
    while (record.removed.size() >= kMostRemoved)
      record.removed.erase(record.removed.begin());
    record.removed[d] = proof;
  }
  Answer answer = reply("acct-devices");
  answer["list"] = base::OrderedJson::array();
  for (const auto& entry : record.devices)
    answer["list"].push_back(entry.toJson());
  return answer;
}

AccountBook::Answer AccountBook::findName(const base::Json& request) {
  if (!textOf(request, "name", 64)) return err("acct-find", kUnreadable);
  Answer answer = reply("acct-find");
  const AccountRecord* record = byName(request);
  if (!record) {
    answer["none"] = true;
    return answer;
  }
  answer["phone"] = false;
  answer["kdf"] = record->kdf;
  return answer;
}

AccountBook::Answer AccountBook::get(const ServiceAsker& asker, const base::Json& request) {
  const auto name = textOf(request, "name", 64);
  const auto auth = textOf(request, "auth", 64);
  if (!name || !auth || !isHexOf(*auth, 64)) return err("acct-get", kUnreadable);
  const std::int64_t now = now_();
  // Password guesses are counted per name and per place before anything is compared.
  if (!guessesPerName_.take(tidyName(*name), now) || !guessesPerPlace_.take(asker.from, now))
    return err("acct-get", "Too many tries. Try again in an hour.");
  const AccountRecord* record = byName(request);
  if (!record) return err("acct-get", kNoAccount);
  const auto given = base::fromHex(*auth);
  const std::string verifier = crypto::sha256Hex(base::textOf(*given));
  if (!base::equalInConstantTime(base::bytesOf(verifier), base::bytesOf(record->pwv)))
    return err("acct-get", kWrongPassword);
  Answer answer = reply("acct-get");
  answer["blob"] = record->pw;
  answer["a"] = record->address;
  answer["phone"] = false;
  return answer;
}

AccountBook::Answer AccountBook::leave(const ServiceAsker& asker, const base::Json& request) {
  const std::string address = addressOf(request, "a");
  const auto d = textOf(request, "d", kMostField);
  if (address.empty() || !d) return err("acct-leave", kUnreadable);
  auto it = accounts_.find(address);
  if (it == accounts_.end() || !it->second.device(*d)) return reply("acct-leave");
  // Unsigned, so only the device itself (signed in under the id it was listed with) may leave.
  if (it->second.device(*d)->h != asker.id) return err("acct-leave", kNotSigned);
  std::erase_if(it->second.devices, [&](const AccountDeviceEntry& e) { return e.d == *d; });
  keep(it->second);
  return reply("acct-leave");
}

AccountBook::Answer AccountBook::wasnt(const Signed& request) {
  const auto d = textOf(request.body, "d", kMostField);
  if (!d) return err("acct-wasnt", kUnreadable);
  AccountRecord& record = recordOf(request.address);
  record.wasnt = base::OrderedJson{{"d", *d}, {"at", now_()}};
  return reply("acct-wasnt");
}

AccountBook::Answer AccountBook::remove(const Signed& request) {
  auto it = accounts_.find(request.address);
  const std::int64_t at = *base::readInt(request.body, "at");
  if (it != accounts_.end() && !it->second.id.empty()) {
    const auto own = addressOfId_.find(it->second.id);
    if (own != addressOfId_.end() && own->second == request.address) addressOfId_.erase(own);
  }
  // What is left is only the requests taken lately, so none of them can be replayed against a new account.
  AccountRecord& record = recordOf(request.address);
  auto recent = std::move(record.recent);
  record = AccountRecord{};
  record.address = request.address;
  record.recent = std::move(recent);
  record.took(request.hash, at, now_(), kSkewMs);
  keep(record);
  return reply("acct-delete");
}

AccountBook::Answer AccountBook::move(const ServiceAsker& asker, const base::Json& request) {
  const auto body = textOf(request, "body", 16'384);
  const auto sig = textOf(request, "sig", 130);
  const auto sig2 = textOf(request, "sig2", 130);
  if (!body || !sig || !sig2) return err("acct-move", kUnreadable);
  const auto parsed = base::parseJson(*body);
  if (!parsed || !parsed->is_object()) return err("acct-move", kUnreadable);
  const std::string from = addressOf(*parsed, "a"), to = addressOf(*parsed, "to");
  const auto at = base::readInt(*parsed, "at");
  if (base::readString(*parsed, "op") != "move" || from.empty() || to.empty() || from == to || !at ||
      !parsed->contains("move"))
    return err("acct-move", kUnreadable);
  const std::int64_t now = now_();
  if (walletSigner(*body, *sig) != from || walletSigner(*body, *sig2) != to ||
      base::readString(*parsed, "by") != asker.id)
    return err("acct-move", kNotSigned);
  if (!perAccount_.take(from, now)) return err("acct-move", kBusy);
  if (*at > now + kSkewMs || *at < now - kSkewMs) return err("acct-move", kStale);
  const AccountRecord* known = find(from);
  if (!known || !known->exists()) return err("acct-move", "This server holds no such account.");
  const std::string hash = crypto::sha256Hex(*body);
  if (known->took(hash)) return err("acct-move", kStale);
  const auto statement = RelayMoveStatement::check((*parsed)["move"], now);
  if (!statement) return err("acct-move", "That move can't be checked.");
  AccountRecord& record = recordOf(from);
  record.moved = base::OrderedJson{{"move", statement->json()}, {"to", to}};
  record.took(hash, *at, now, kSkewMs);
  keep(record);
  Answer answer = reply("acct-move");
  answer["ok"] = true;
  return answer;
}

}  // namespace relay
