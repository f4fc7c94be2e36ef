#include "app/net/names/name_watch_store.h"

#include <algorithm>

namespace net {
namespace {

constexpr char kKey[] = "name_watch";

}  // namespace

NameWatchStore::NameWatchStore(Hooks hooks, base::Clock& clock) : hooks_(std::move(hooks)), clock_(clock) {}

void NameWatchStore::load() {
  const auto value = base::parseJson(hooks_.read ? hooks_.read(kKey) : std::string());
  me_ = hooks_.ownId ? hooks_.ownId() : std::nullopt;
  if (!value || !value->is_object()) return;
  const std::int64_t at = now();
  if (auto h = value->find("h"); h != value->end() && h->is_array())
    for (const auto& item : *h)
      if (item.is_array() && item.size() >= 4 && item[0].is_string() && item[1].is_string() &&
          item[2].is_string() && item[3].is_number_integer())
        remembered_.push_back({std::min(item[3].get<std::int64_t>(), at), item[1].get<std::string>(),
                               item[2].get<std::string>(), item[0].get<std::string>()});
  const auto stored = value->find("me");
  if (me_ && stored != value->end() && stored->is_string() && stored->get<std::string>() != *me_) return;
  if (auto r = value->find("r"); r != value->end() && r->is_object())
    for (const auto& [relay, book] : r->items())
      books_.set(relay, NameBook::fromJson(book, at));
  if (auto m = value->find("m"); m != value->end() && m->is_array())
    for (const auto& item : *m)
      if (auto notice = NameChange::fromJson(item); notice && notice->from) told_.push_back(*notice);
  if (auto s = value->find("s"); s != value->end() && s->is_object())
    for (const auto& [key, time] : s->items())
      if (time.is_number_integer()) said_.set(key, std::min(time.get<std::int64_t>(), at));
  if (!me_ && stored != value->end() && stored->is_string()) me_ = stored->get<std::string>();
}

void NameWatchStore::save() {
  if (wiped_) return;
  const auto current = hooks_.ownId ? hooks_.ownId() : std::nullopt;
  if (current && me_ && *current != *me_) {
    books_.clear();
    told_.clear();
    said_.clear();
  }
  if (current) me_ = current;
  const std::int64_t at = now();
  const std::set<std::string> friends = hooks_.friends ? hooks_.friends() : std::set<std::string>{};
  for (auto& [relay, book] : books_) {
    std::erase_if(book.confirmed,
                  [&](const auto& e) { return !friends.contains(e.first) && at - e.second >= monthMs; });
    const auto& confirmed = book.confirmed;
    auto kept = [&](const std::string& id) { return friends.contains(id) || confirmed.contains(id); };
    std::erase_if(book.checked, [&](const auto& e) { return !kept(e.first); });
    std::erase_if(book.start, [&](const auto& e) { return !kept(e.first); });
    std::erase_if(book.told, [&](const auto& e) { return !kept(e.first); });
    std::erase_if(book.names, [&](const auto& e) { return !kept(e.first); });
    std::erase_if(book.changes, [&](const auto& e) { return !friends.contains(e.first); });
  }
  const std::string inUse = hooks_.relayNow ? hooks_.relayNow() : std::string();
  while (books_.size() > mostBooks) {
    std::optional<std::string> drop;
    std::int64_t dropLatest = 0;
    for (const auto& [relay, book] : books_)
      if (relay != inUse && (!drop || book.latest() < dropLatest)) {
        drop = relay;
        dropLatest = book.latest();
      }
    if (!drop) break;
    books_.erase(*drop);
  }
  std::erase_if(told_, [&](const NameChange& n) { return at - n.at >= weekMs; });
  base::Json r = base::Json::object();
  for (const auto& [relay, book] : books_)
    r[relay] = book.toJson();
  base::Json m = base::Json::array();
  for (const auto& notice : told_)
    m.push_back(notice.toJson());
  base::Json s = base::Json::object();
  for (const auto& [key, time] : said_)
    s[key] = time;
  base::Json h = base::Json::array();
  for (const auto& name : remembered_)
    h.push_back(base::Json::array({name.username, name.id, name.relay, name.at}));
  const base::Json record{
      {"me", me_ ? base::Json(*me_) : base::Json(nullptr)}, {"r", r}, {"m", m}, {"s", s}, {"h", h}};
  try {
    if (hooks_.write) hooks_.write(kKey, record.dump());
  } catch (...) {
  }
}

void NameWatchStore::wipe() {
  wiped_ = true;
  books_.clear();
  told_.clear();
  said_.clear();
  remembered_.clear();
  try {
    if (hooks_.write) hooks_.write(kKey, "");
  } catch (...) {
  }
}

void NameWatchStore::remember(RememberedName name) {
  for (const auto& r : remembered_)
    if (r.username == name.username && r.id == name.id && r.relay == name.relay) return;
  remembered_.push_back(std::move(name));
  if (remembered_.size() > mostRemembered)
    remembered_.erase(remembered_.begin(), remembered_.end() - mostRemembered);
}

void NameWatchStore::addTold(NameChange notice) {
  told_.push_back(std::move(notice));
  if (told_.size() > mostTold) told_.erase(told_.begin(), told_.end() - mostTold);
}

void NameWatchStore::markSaid(const NameChange& notice) {
  const std::int64_t at = now();
  said_.eraseIf([&](const auto& item) { return at - item.second >= monthMs || item.second > at; });
  said_.put(notice.key(), at);
  said_.dropOldestBeyond(mostSaid);
}

}  // namespace net
