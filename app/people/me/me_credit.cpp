// The credit the relay reports: balance, badges, packs, owned items, gifts and locked credit.

#include <algorithm>

#include "app/people/me/me.h"

namespace me {
namespace {

std::vector<std::string> commaList(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    if (comma > from) out.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return out;
}

std::string commaJoined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items)
    out += (out.empty() ? "" : ",") + item;
  return out;
}

std::vector<std::string> textItems(const base::Json& array) {
  std::vector<std::string> out;
  for (const auto& item : array)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

bool packShape(const std::string& id) {
  if (id.empty() || id.size() > 32) return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::string trimmedText(const base::Json& value) {
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void appendUnique(std::vector<std::string>& out, const std::vector<std::string>& more) {
  for (const auto& item : more)
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
}

}  // namespace

std::int64_t Me::tirls() const {
  if (tirls_) return *tirls_;
  const auto json = base::parseJson(choice("me_tirls", "0"));
  return json && json->is_number_integer() ? json->get<std::int64_t>() : 0;
}

std::vector<std::string> Me::special() const {
  return special_ ? *special_ : commaList(choice("me_special"));
}
std::vector<std::string> Me::gifted() const {
  return gifted_ ? *gifted_ : commaList(choice("me_packs"));
}
std::vector<std::string> Me::owned() const {
  return owned_ ? *owned_ : commaList(choice("me_owned"));
}

std::optional<std::string> Me::showcase() const {
  const std::string shown = showcase_ ? *showcase_ : choice("me_showcase");
  if (shown.empty()) return std::nullopt;
  return shown;
}

std::vector<std::string> Me::packs() const {
  std::vector<std::string> out;
  appendUnique(out, special());
  appendUnique(out, gifted());
  return out;
}

std::vector<std::string> Me::held() const {
  auto out = packs();
  appendUnique(out, owned());
  return out;
}

std::optional<LockedTirls> Me::locked() const {
  if (lockedTaken_) return locked_;
  const auto json = base::parseJson(choice("me_locked"));
  if (!json) return std::nullopt;
  return LockedTirls::from(*json);
}

std::optional<bool> Me::askTirls() {
  if (!carrier_) return std::nullopt;
  return carrier_->say(base::Json{{"dir", "tirls?"}});
}

void Me::tirlsNow(std::int64_t n) {
  _takeTirls(base::Json{{"n", n}});
}

void Me::_takeTirls(const base::Json& reply) {
  if (!reply.is_object()) return;
  bool changed = false;
  const bool hasSpecial = reply.contains("special") && reply["special"].is_array();
  if (hasSpecial) {
    const std::string show = base::readString(reply, "show");
    if (show != showcase().value_or("")) {
      showcase_ = show;
      set("me_showcase", show);
      changed = true;
    }
  }
  const base::Json* balance = reply.contains("n")       ? &reply["n"]
                              : reply.contains("tirls") ? &reply["tirls"]
                                                        : nullptr;
  if (balance && balance->is_number_integer() && balance->get<std::int64_t>() != tirls()) {
    tirls_ = balance->get<std::int64_t>();
    set("me_tirls", std::to_string(*tirls_));
    changed = true;
  }
  if (reply.contains("owned") && reply["owned"].is_array()) {
    const auto items = textItems(reply["owned"]);
    if (commaJoined(items) != commaJoined(owned())) {
      owned_ = items;
      set("me_owned", commaJoined(items));
      changed = true;
    }
  }
  if (reply.contains("packs") && reply["packs"].is_array()) {
    auto packs = gifted();
    bool added = false;
    for (const auto& id : textItems(reply["packs"]))
      if (packShape(id) && std::find(packs.begin(), packs.end(), id) == packs.end()) {
        packs.push_back(id);
        added = true;
      }
    if (added) {
      gifted_ = packs;
      set("me_packs", commaJoined(packs));
      changed = true;
    }
  }
  if (hasSpecial) {
    const auto badges = textItems(reply["special"]);
    if (commaJoined(badges) != commaJoined(special())) {
      special_ = badges;
      set("me_special", commaJoined(badges));
      notify();
      return;
    }
  }
  if (changed) notify();
}

void Me::_takeLocked(const base::Json* value) {
  const auto next = value ? LockedTirls::from(*value) : std::nullopt;
  if (!next && !locked()) return;
  locked_ = next;
  lockedTaken_ = true;
  set("me_locked", next ? next->toJson().dump() : std::string());
  notify();
}

void Me::_gave(const std::vector<TirlsGift>& gifts) {
  std::set<std::string> ids;
  for (const auto& g : gifts_.value())
    if (g.id) ids.insert(*g.id);
  std::vector<TirlsGift> pending = gifts_.value();
  bool took = false;
  for (const auto& g : gifts)
    if (!g.id || !ids.contains(*g.id)) {
      pending.push_back(g);
      took = true;
    }
  if (took) gifts_.set(std::move(pending));
}

std::vector<TirlsGift> Me::takeGifts() {
  if (gifts_.value().empty()) return {};
  std::vector<TirlsGift> old = gifts_.value();
  gifts_.set({});
  base::Json ids = base::Json::array();
  for (const auto& g : old)
    if (g.id) ids.push_back(*g.id);
  if (!ids.empty()) sayNow(base::Json{{"dir", "tirls-seen"}, {"ids", ids}});
  return old;
}

void Me::heardTirls(const base::Json& reply) {
  _takeLocked(reply.contains("locked") ? &reply["locked"] : nullptr);
  _takeTirls(reply);
  const std::optional<std::string> id = reply.contains("gift") && reply["gift"].is_string()
                                            ? std::optional<std::string>(reply["gift"].get<std::string>())
                                            : std::nullopt;
  if (reply.contains("got") && reply["got"].is_number_integer() && reply["got"].get<std::int64_t>() != 0) {
    TirlsGift gift;
    gift.n = reply["got"].get<std::int64_t>();
    gift.why = reply.contains("why") ? trimmedText(reply["why"]) : std::string();
    gift.id = id;
    _gave({gift});
  }
  const std::string badge = base::readString(reply, "badge");
  if (!badge.empty()) {
    TirlsGift gift;
    gift.badge = badge;
    gift.id = id;
    _gave({gift});
  }
  complete("tirls:", reply);
}

void Me::heardTirlsGifts(const base::Json& reply) {
  _takeTirls(reply);
  std::vector<TirlsGift> gifts;
  if (reply.contains("list") && reply["list"].is_array())
    for (const auto& item : reply["list"]) {
      if (!item.is_object() || !item.contains("g") || !item["g"].is_string()) continue;
      const bool amount = item.contains("tirls") && item["tirls"].is_number_integer() &&
                          item["tirls"].get<std::int64_t>() != 0;
      const bool badge = item.contains("badge") && item["badge"].is_string();
      if (!amount && !badge) continue;
      TirlsGift gift;
      gift.n =
          item.contains("tirls") && item["tirls"].is_number_integer() ? item["tirls"].get<std::int64_t>() : 0;
      gift.why = item.contains("why") ? trimmedText(item["why"]) : std::string();
      if (badge) gift.badge = item["badge"].get<std::string>();
      gift.id = item["g"].get<std::string>();
      gift.fromList = true;
      gifts.push_back(std::move(gift));
    }
  _gave(gifts);
}

}  // namespace me
