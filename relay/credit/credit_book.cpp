#include "relay/credit/credit_book.h"

#include <algorithm>

#include "base/failure.h"
#include "base/private_file.h"

namespace relay {

namespace {

std::vector<std::string> texts(const base::Json& json, const char* key) {
  std::vector<std::string> out;
  if (const auto it = json.find(key); it != json.end() && it->is_array())
    for (const auto& item : *it)
      if (item.is_string()) out.push_back(item);
  return out;
}

base::OrderedJson giftJson(const CreditGift& gift) {
  base::OrderedJson json;
  json["g"] = gift.g;
  json["tirls"] = gift.tirls;
  json["why"] = gift.why;
  if (!gift.badge.empty()) json["badge"] = gift.badge;
  return json;
}

// Runs a change of the book; when the file cannot be written the touched holders are put back, so what
// is in memory never runs ahead of what is on disk.
template <typename Change>
auto guarded(std::map<std::string, CreditHolder>& holders, const std::vector<std::string>& touched,
             Change change) {
  std::map<std::string, std::optional<CreditHolder>> before;
  for (const auto& id : touched) {
    const auto it = holders.find(id);
    before[id] = it == holders.end() ? std::nullopt : std::optional<CreditHolder>(it->second);
  }
  try {
    return change();
  } catch (const std::exception&) {
    for (auto& [id, old] : before) {
      if (old)
        holders[id] = *old;
      else
        holders.erase(id);
    }
    throw;
  }
}

}  // namespace

base::OrderedJson CreditReceipt::toJson() const {
  base::OrderedJson json;
  json["id"] = id;
  json["from"] = from;
  json["to"] = to;
  json["tirls"] = tirls;
  json["at"] = at;
  return json;
}

CreditBook::CreditBook(std::filesystem::path file, Now now) : file_(std::move(file)), now_(std::move(now)) {
  const auto bytes = base::readFileBytes(file_);
  if (!bytes) return;
  const auto json = base::parseJson(base::textOf(*bytes));
  // A damaged book is never silently replaced by an empty one: the relay stops and says so.
  if (!json || !json->is_object())
    throw zelko::Failure("The credit book " + file_.string() + " can't be read.");
  if (const auto it = json->find("holders"); it != json->end() && it->is_object()) {
    for (const auto& [id, h] : it->items()) {
      CreditHolder holder;
      holder.n = base::readInt(h, "n").value_or(0);
      holder.special = texts(h, "special");
      holder.owned = texts(h, "owned");
      holder.packs = texts(h, "packs");
      holder.show = base::readString(h, "show");
      if (const auto gifts = h.find("gifts"); gifts != h.end() && gifts->is_array())
        for (const auto& g : *gifts)
          holder.gifts.push_back(CreditGift{base::readString(g, "g"), base::readInt(g, "tirls").value_or(0),
                                            base::readString(g, "why"), base::readString(g, "badge")});
      holders_[id] = std::move(holder);
    }
  }
  if (const auto it = json->find("receipts"); it != json->end() && it->is_array())
    for (const auto& r : *it)
      receipts_[base::readString(r, "id")] =
          CreditReceipt{base::readString(r, "id"), base::readString(r, "from"), base::readString(r, "to"),
                        base::readInt(r, "tirls").value_or(0), base::readInt(r, "at").value_or(0)};
  if (const auto it = json->find("log"); it != json->end() && it->is_array())
    for (const auto& entry : *it)
      log_.push_back(base::OrderedJson::parse(entry.dump()));
  nextGift_ = static_cast<std::uint64_t>(base::readInt(*json, "nextGift").value_or(1));
}

void CreditBook::save() {
  base::OrderedJson json;
  json["nextGift"] = nextGift_;
  json["holders"] = base::OrderedJson::object();
  for (const auto& [id, h] : holders_) {
    base::OrderedJson one;
    one["n"] = h.n;
    one["special"] = h.special;
    one["owned"] = h.owned;
    one["packs"] = h.packs;
    one["show"] = h.show;
    one["gifts"] = base::OrderedJson::array();
    for (const auto& gift : h.gifts)
      one["gifts"].push_back(giftJson(gift));
    json["holders"][id] = std::move(one);
  }
  json["receipts"] = base::OrderedJson::array();
  for (const auto& [id, r] : receipts_)
    json["receipts"].push_back(r.toJson());
  json["log"] = base::OrderedJson::array();
  for (const auto& entry : log_)
    json["log"].push_back(entry);
  base::writePrivateFile(file_, base::compact(json));
}

const CreditHolder* CreditBook::holder(const std::string& id) const {
  const auto it = holders_.find(id);
  return it == holders_.end() ? nullptr : &it->second;
}

void CreditBook::fields(const std::string& id, base::OrderedJson& into) const {
  static const CreditHolder none;
  const CreditHolder* h = holder(id);
  if (!h) h = &none;
  into["n"] = h->n;
  into["special"] = h->special;
  into["show"] = h->show;
  into["owned"] = h->owned;
  into["packs"] = h->packs;
}

base::OrderedJson CreditBook::giftsOf(const std::string& id) const {
  base::OrderedJson list = base::OrderedJson::array();
  if (const CreditHolder* h = holder(id))
    for (const auto& gift : h->gifts)
      list.push_back(giftJson(gift));
  return list;
}

void CreditBook::seen(const std::string& id, const std::vector<std::string>& gifts) {
  auto it = holders_.find(id);
  if (it == holders_.end()) return;
  guarded(holders_, {id}, [&] {
    const auto before = it->second.gifts.size();
    std::erase_if(it->second.gifts, [&](const CreditGift& gift) {
      return std::find(gifts.begin(), gifts.end(), gift.g) != gifts.end();
    });
    if (it->second.gifts.size() != before) save();
  });
}

bool CreditBook::show(const std::string& id, const std::string& badge) {
  const CreditHolder* h = holder(id);
  if (!badge.empty() && (!h || std::find(h->special.begin(), h->special.end(), badge) == h->special.end()))
    return false;
  if (!h) return true;
  return guarded(holders_, {id}, [&] {
    holders_[id].show = badge;
    save();
    return true;
  });
}

CreditSent CreditBook::send(const std::string& from, const std::string& to, std::int64_t tirls,
                            const std::string& id) {
  CreditSent out;
  auto refuse = [&](const char* error, const char* message) {
    out.error = error;
    out.message = message;
    out.n = holder(from) ? holder(from)->n : 0;
    return out;
  };
  if (const auto it = receipts_.find(id); it != receipts_.end()) {
    // The same send asked again (its answer was lost) gets the same receipt; another send under the id
    // is refused, so a receipt id always names one send.
    const CreditReceipt& r = it->second;
    if (r.from != from || r.to != to || r.tirls != tirls)
      return refuse("id_taken", "That send can't be made under this receipt. Try again.");
    out.receipt = r;
    out.n = holder(from) ? holder(from)->n : 0;
    return out;
  }
  if (from == to) return refuse("self", "You can't send tessarin to yourself.");
  if (tirls < 1 || tirls > kMostSend) return refuse("amount", "You can send 1 to 100 tessarin at a time.");
  const CreditHolder* sender = holder(from);
  if (!sender || sender->n < tirls) return refuse("short", "You don't have that many tessarin.");
  if (holder(to) && holder(to)->n > kMostBalance - tirls)
    return refuse("full", "They can't take more tessarin.");
  CreditReceipt receipt{id, from, to, tirls, now_()};
  try {
    guarded(holders_, {from, to}, [&] {
      holders_[from].n -= tirls;
      holders_[to].n += tirls;
      receipts_[id] = receipt;
      save();
    });
  } catch (const std::exception&) {
    receipts_.erase(id);
    throw;
  }
  out.receipt = receipt;
  out.n = holders_[from].n;
  return out;
}

const CreditReceipt* CreditBook::receipt(const std::string& id) const {
  const auto it = receipts_.find(id);
  return it == receipts_.end() ? nullptr : &it->second;
}

std::string CreditBook::newGiftId() {
  return "g" + std::to_string(nextGift_++);
}

void CreditBook::note(const std::string& by, const std::string& what, const std::string& to,
                      const base::OrderedJson& detail) {
  base::OrderedJson entry;
  entry["at"] = now_();
  entry["by"] = by;
  entry["what"] = what;
  entry["to"] = to;
  entry["detail"] = detail;
  log_.push_back(std::move(entry));
  while (log_.size() > kMostLog)
    log_.pop_front();
}

std::optional<std::int64_t> CreditBook::give(const std::string& by, const std::string& to, std::int64_t tirls,
                                             const std::string& why) {
  const std::int64_t now = holder(to) ? holder(to)->n : 0;
  if (tirls == 0 || tirls > kMostGrant || tirls < -kMostGrant || now + tirls < 0 ||
      now + tirls > kMostBalance)
    return std::nullopt;
  const auto logSize = log_.size();
  const auto giftBefore = nextGift_;
  try {
    return guarded(holders_, {to}, [&] {
      CreditHolder& h = holders_[to];
      h.n += tirls;
      if (tirls > 0) {
        h.gifts.push_back(CreditGift{newGiftId(), tirls, why, {}});
        if (h.gifts.size() > kMostGifts) h.gifts.erase(h.gifts.begin());
      }
      note(by, "give", to, base::OrderedJson{{"tirls", tirls}, {"why", why}});
      save();
      return h.n;
    });
  } catch (const std::exception&) {
    log_.resize(logSize);
    nextGift_ = giftBefore;
    throw;
  }
}

bool CreditBook::mark(const std::string& by, const std::string& what, const std::string& to,
                      const std::string& item, bool on) {
  if (item.empty() || item.size() > 64) return false;
  const auto logSize = log_.size();
  const auto giftBefore = nextGift_;
  try {
    return guarded(holders_, {to}, [&] {
      CreditHolder& h = holders_[to];
      auto& list = what == "badge" ? h.special : what == "own" ? h.owned : h.packs;
      const auto it = std::find(list.begin(), list.end(), item);
      if (on && it == list.end()) {
        if (list.size() >= kMostList) return false;
        list.push_back(item);
        if (what == "badge") h.gifts.push_back(CreditGift{newGiftId(), 0, {}, item});
      } else if (!on && it != list.end()) {
        list.erase(it);
        if (what == "badge" && h.show == item) h.show.clear();
      }
      note(by, what, to, base::OrderedJson{{"item", item}, {"on", on}});
      save();
      return true;
    });
  } catch (const std::exception&) {
    log_.resize(logSize);
    nextGift_ = giftBefore;
    throw;
  }
}

}  // namespace relay
