// The watch list: people of outside networks the user knows, and which of them have joined.

#include <algorithm>

#include "app/people/me/handle.h"
#include "app/people/me/me.h"
#include "app/people/me/networks.h"

namespace me {

void Me::heardJoined(const base::Json& reply) {
  std::set<std::string> keys;
  if (reply.contains("list") && reply["list"].is_array())
    for (const auto& item : reply["list"])
      if (item.is_string()) keys.insert(item.get<std::string>());
  bool added = false;
  for (const auto& w : watched_) {
    if (!keys.contains(handleKey(w.network, w.handle))) continue;
    const bool known = std::any_of(joined_.begin(), joined_.end(), [&](const Joined& j) {
      return j.network == w.network && j.handle == w.handle;
    });
    if (known) continue;
    joined_.insert(joined_.begin(), Joined{w.network, w.handle, clock_.epochMs(), false});
    added = true;
  }
  if (added) write();
}

}  // namespace me

namespace me {

int Me::addWatch(const std::string& network, const std::vector<std::string>& handles) {
  const auto ownIt = links_.find(network);
  const std::optional<std::string> own =
      ownIt == links_.end() ? std::nullopt : std::optional<std::string>(ownIt->second);
  std::set<std::string> known;
  for (const auto& w : watched_)
    known.insert(w.network + ":" + w.handle);
  std::vector<Watched> batch;
  for (const auto& typed : handles) {
    const std::string handle = tidyHandle(typed);
    if (!handleFits(network, handle) || handle == own || known.contains(network + ":" + handle)) continue;
    if (watched_.size() + batch.size() >= kMostWatched) break;
    known.insert(network + ":" + handle);
    batch.push_back(Watched{network, handle});
  }
  if (batch.empty()) return 0;
  watched_.insert(watched_.begin(), batch.begin(), batch.end());
  setFlag("me_used", true);
  write();
  base::Json keys = base::Json::array();
  for (const auto& w : batch) {
    keys.push_back(handleKey(w.network, w.handle));
    if (keys.size() == 400) {
      sayNow(base::Json{{"dir", "watch"}, {"add", keys}});
      keys = base::Json::array();
    }
  }
  if (!keys.empty()) sayNow(base::Json{{"dir", "watch"}, {"add", keys}});
  return static_cast<int>(batch.size());
}

void Me::removeWatch(const Watched& entry) {
  std::erase(watched_, entry);
  std::erase_if(joined_,
                [&](const Joined& j) { return j.network == entry.network && j.handle == entry.handle; });
  write();
  if (carrier_)
    carrier_->say(base::Json{{"dir", "watch"},
                             {"remove", base::Json::array({handleKey(entry.network, entry.handle)})}});
}

base::Task<int> Me::importFollows(std::string network) {
  co_await base::boundTo(*lifetime_);
  const auto it = links_.find(network);
  if (it == links_.end()) throw MeError("Link your " + networkOf(network).name + " account first.");
  base::Json request{{"dir", "follows"}, {"p", network}, {"handle", it->second}};
  base::Task<base::Json> asking = _ask(request, "follows", std::nullopt, base::Millis(90'000));
  const base::Json reply = co_await asking;
  std::vector<std::string> handles;
  if (reply.contains("handles") && reply["handles"].is_array())
    for (const auto& h : reply["handles"])
      if (h.is_string()) handles.push_back(h.get<std::string>());
  co_return addWatch(network, handles);
}

int Me::unseen() const {
  return static_cast<int>(
      std::count_if(joined_.begin(), joined_.end(), [](const Joined& j) { return !j.seen; }));
}

void Me::markSeen() {
  if (unseen() == 0) return;
  for (auto& j : joined_)
    j.seen = true;
  write();
}

std::vector<std::string> Me::split(const std::string& text) {
  std::vector<std::string> out;
  std::string piece;
  auto flush = [&] {
    const std::string handle = tidyHandle(piece);
    piece.clear();
    if (!handle.empty() && std::find(out.begin(), out.end(), handle) == out.end()) out.push_back(handle);
  };
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ',' || c == ';')
      flush();
    else
      piece += c;
  }
  flush();
  return out;
}

}  // namespace me

namespace me {

std::string friendsSummary(const Me& me) {
  if (me.unseen() > 0) return std::to_string(me.unseen()) + " new";
  if (me.watched().empty()) return "Hear when people you know join";
  std::string out = "Watching for " + std::to_string(me.watched().size());
  if (!me.joined().empty()) out += " · " + std::to_string(me.joined().size()) + " here";
  return out;
}

}  // namespace me
