#include "app/doviridaz/people/profile_exchange.h"

#include <algorithm>

#include "app/doviridaz/vouches/vouch_exchange.h"
#include "base/bytes.h"
#include "base/text.h"

namespace doviridaz {
namespace {

constexpr std::size_t kMostLinks = 12;
constexpr std::size_t kMostLinkText = 80;
const char* const kPieces[] = {"words", "picture", "banner"};

const base::Json* member(const base::Json& body, const char* key) {
  if (!body.is_object()) return nullptr;
  auto it = body.find(key);
  return it == body.end() ? nullptr : &*it;
}

bool isPiece(const std::string& name) {
  return std::any_of(std::begin(kPieces), std::end(kPieces), [&](const char* p) { return name == p; });
}

std::optional<std::int64_t> integer(const base::Json* value) {
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    return std::nullopt;
  return value->get<std::int64_t>();
}

}  // namespace

bool ProfileExchange::goodBanner(const std::string& text) {
  return !text.empty() && text.size() <= kMostBanner && base::fromBase64(text).has_value();
}

HeardProfile HeardProfile::of(const base::Json& body) {
  HeardProfile heard;
  const base::Json* pp = member(body, "pp");
  const base::Json* chosen = member(body, "p");
  if (pp && pp->is_string()) {
    const auto size = base::utf16Length(pp->get_ref<const std::string&>());
    if (size >= 1 && size <= ProfileExchange::kMostPicture) chosen = pp;
  }
  if (chosen && chosen->is_string() &&
      base::utf16Length(chosen->get_ref<const std::string&>()) <= ProfileExchange::kMostPicture) {
    heard.picture = chosen->get<std::string>();
  } else if (member(body, "st")) {
    // A full profile without a usable picture says there is none.
    heard.picture = std::string();
  }
  if (const base::Json* st = member(body, "st"); st && st->is_string()) heard.status = st->get<std::string>();
  if (const base::Json* l = member(body, "l"); l && l->is_object()) {
    std::vector<std::pair<std::string, std::string>> links;
    std::size_t seen = 0;
    for (auto it = l->begin(); it != l->end() && seen < kMostLinks; ++it, ++seen) {
      if (!it.value().is_string()) continue;
      auto handle = it.value().get<std::string>();
      if (base::utf16Length(handle) > kMostLinkText) continue;
      links.emplace_back(it.key(), std::move(handle));
    }
    heard.links = std::move(links);
  }
  if (const base::Json* cx = member(body, "cx"); cx && cx->is_object())
    heard.cosmetics = base::OrderedJson(*cx);
  if (const base::Json* bp = member(body, "bp"); bp && bp->is_string()) {
    const auto& text = bp->get_ref<const std::string&>();
    heard.banner = ProfileExchange::goodBanner(text) ? text : std::string();
  }
  if (const base::Json* ol = member(body, "ol"); ol && ol->is_array()) {
    for (const auto& item : *ol) {
      if (!item.is_object()) continue;
      auto label = item.find("l");
      auto address = item.find("u");
      if (label == item.end() || address == item.end() || !label->is_string() || !address->is_string())
        continue;
      heard.own.push_back({label->get<std::string>(), address->get<std::string>()});
    }
  }
  return heard;
}

Buddy ProfileExchange::heardInto(const Buddy& person, const base::Json& body) {
  HeardProfile heard = HeardProfile::of(body);
  Buddy::Changes changes;
  if (const base::Json* n = member(body, "n"); n && n->is_string()) changes.name = n->get<std::string>();
  if (const base::Json* b = member(body, "b"); b && b->is_string()) changes.bio = b->get<std::string>();
  changes.picture = heard.picture;
  changes.status = heard.status;
  changes.links = heard.links;
  changes.cosmetics = heard.cosmetics;
  changes.banner = heard.banner;
  if (const base::Json* ol = member(body, "ol"); ol && ol->is_array()) changes.own = heard.own;
  return person.copyWith(changes);
}

ProfileExchange::ProfileExchange(Buddies& buddies, std::shared_ptr<PeopleLink> link,
                                 std::shared_ptr<OwnProfile> me, VouchExchange* vouches, base::Clock& clock)
    : buddies_(buddies), link_(std::move(link)), me_(std::move(me)), vouches_(vouches), clock_(clock) {}

base::OrderedJson ProfileExchange::profile() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["u"] = me_->username().value_or("");
  out["n"] = me_->displayName();
  out["b"] = me_->bio();
  const std::string picture = me_->picture();
  const std::string sharp = me_->pictureSharp();
  if (!picture.empty()) out["p"] = picture;
  if (!sharp.empty() && sharp != picture) out["pp"] = sharp;
  out["st"] = me_->status();
  base::OrderedJson links = base::OrderedJson::object();
  if (me_->shareLinks())
    for (const auto& [network, handle] : me_->links())
      links[network] = handle;
  out["l"] = std::move(links);
  out["cx"] = me_->cosmetics();
  return out;
}

base::OrderedJson ProfileExchange::sealedProfile(const std::string& id) const {
  base::OrderedJson out = profile();
  base::OrderedJson own = base::OrderedJson::array();
  for (const auto& link : me_->ownLinks())
    own.push_back(base::OrderedJson{{"l", link.label}, {"u", link.address}});
  out["ol"] = std::move(own);
  if (vouches_) out.update(vouches_->carryBody(id));
  return out;
}

ProfileExchange::Told ProfileExchange::toldProfile(const std::string& id, const std::string& s) const {
  Told told;
  told.body = base::OrderedJson::object();
  told.body["s"] = s;
  told.body.update(sealedProfile(id));
  const std::string banner = me_->banner();
  if (goodBanner(banner)) {
    if (base::utf16Length(base::compact(told.body)) + banner.size() + 8 > kMostBody) {
      told.banner = banner;
    } else {
      told.body["bp"] = banner;
    }
  } else {
    told.body["bp"] = "";
  }
  return told;
}

base::Task<bool> ProfileExchange::tellProfile(std::string id, std::string s) {
  Told told = toldProfile(id, s);
  const bool sent = co_await link_->send(id, "buddy", told.body);
  if (!sent) co_return false;
  if (vouches_) vouches_->vouches().carriedTo(id);
  if (told.banner) {
    base::OrderedJson apart = base::OrderedJson::object();
    apart["s"] = "bn";
    apart["bp"] = *told.banner;
    try {
      co_await link_->send(id, "buddy", std::move(apart));
    } catch (const std::exception&) {
      // The banner comes again with the next profile.
    }
  }
  co_return true;
}

base::Task<void> ProfileExchange::shareProfile() {
  if (link_->remote()) {
    base::OrderedJson request{{"op", "share"}};
    co_await link_->askPhone(std::move(request));
    co_return;
  }
  for (const Buddy& person : buddies_.friends()) {
    try {
      co_await tellProfile(person.id, "me");
    } catch (const std::exception&) {
      // One friend out of reach does not keep the others from the new profile.
    }
  }
}

void ProfileExchange::ownProfileSoon(const std::string& piece) {
  pieceTimers_[piece] = base::Timer(
      kPieceWait,
      [this, piece] {
        tellOwnProfile(piece, true);
        if (piece == "words" && !link_->remote()) me_->syncOwnWords();
      },
      clock_);
}

base::Task<bool> ProfileExchange::tellOwnProfile(std::string piece, bool keep) {
  if (link_->remote() || !link_->me()) co_return false;
  const std::int64_t time = me_->ownAt(piece);
  if (time == 0) co_return false;
  const auto parts = me_->ownPieces(piece);
  pieceToldAt_[piece] = now();
  bool all = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    base::OrderedJson body = base::OrderedJson::object();
    body["m"] = piece;
    body["t"] = time;
    body["i"] = i;
    body["of"] = parts.size();
    if (parts[i].is_object()) body.update(parts[i]);
    try {
      if (!co_await link_->sendMine("profile-mine", std::move(body), keep)) all = false;
    } catch (const std::exception&) {
      all = false;
    }
  }
  co_return all;
}

base::Task<void> ProfileExchange::askOwnProfile(bool keep) {
  if (link_->remote() || !link_->me()) co_return;
  base::OrderedJson times = base::OrderedJson::object();
  for (const char* piece : kPieces)
    times[piece] = me_->ownAt(piece);
  base::OrderedJson body = base::OrderedJson::object();
  body["q"] = std::move(times);
  if (keep) body["k"] = 1;
  try {
    if (co_await link_->sendMine("profile-mine", std::move(body), keep)) askedOwn_ = true;
  } catch (const std::exception&) {
    // Asked again by the periodic check.
  }
}

ProfileExchange::OwnHeard ProfileExchange::heardOwnProfile(const std::string& from, const base::Json& body) {
  OwnHeard heard;
  auto me = link_->me();
  if (link_->remote() || !me || from != me->id || !body.is_object()) return heard;
  heard.fromOwn = true;
  const std::int64_t at = now();

  if (const base::Json* q = member(body, "q"); q && q->is_object()) {
    heard.request = true;
    const auto k = integer(member(body, "k"));
    const bool keep = k && *k == 1;
    bool theyAreNewer = false;
    for (const char* piece : kPieces) {
      const std::int64_t theirs = integer(member(*q, piece)).value_or(0);
      const std::int64_t mine = me_->ownAt(piece);
      if (theirs < mine) {
        auto told = pieceToldAt_.find(piece);
        if (told == pieceToldAt_.end() || at - told->second >= kAgainAfterMs) tellOwnProfile(piece, keep);
      } else if (mine < theirs) {
        theyAreNewer = true;
      }
    }
    if (theyAreNewer && (!askedBackAt_ || at - *askedBackAt_ >= kAgainAfterMs)) {
      askedBackAt_ = at;
      askOwnProfile(false);
    }
    return heard;
  }

  const base::Json* m = member(body, "m");
  const auto t = integer(member(body, "t"));
  const auto i = integer(member(body, "i"));
  const auto of = integer(member(body, "of"));
  if (!m || !m->is_string() || !isPiece(m->get<std::string>()) || !t || !i || !of) return heard;
  if (*of < 1 || *of > kMostParts || *i < 0 || *i >= *of) return heard;
  const std::string piece = m->get<std::string>();
  if (me_->ownAt(piece) >= *t) return heard;

  const std::string key = piece + "/" + std::to_string(*t);
  auto entry =
      std::find_if(pieceParts_.begin(), pieceParts_.end(), [&](const auto& e) { return e.first == key; });
  if (entry == pieceParts_.end()) {
    pieceParts_.emplace_back(key, Gathering{});
    entry = std::prev(pieceParts_.end());
  }
  entry->second.got.insert(*i);
  for (const auto& [name, value] : body.items())
    if (name != "m" && name != "t" && name != "i" && name != "of") entry->second.parts[name] = value;

  if (static_cast<std::int64_t>(entry->second.got.size()) < *of) {
    while (pieceParts_.size() > kMostGathering)
      pieceParts_.erase(pieceParts_.begin());
    return heard;
  }
  base::OrderedJson parts = std::move(entry->second.parts);
  const std::string prefix = piece + "/";
  std::erase_if(pieceParts_, [&](const auto& e) { return e.first.rfind(prefix, 0) == 0; });
  me_->takeOwn(piece, *t, parts);
  return heard;
}

}  // namespace doviridaz
