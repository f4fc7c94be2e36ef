#include "app/doviridaz/people/buddy.h"

#include <cmath>
#include <cstdint>

#include "base/text.h"

namespace doviridaz {
namespace {

using Json = base::OrderedJson;

constexpr std::size_t kMostPicture = 48000;
constexpr std::size_t kMostBanner = 12000;
constexpr std::size_t kMostLinks = 12;
constexpr std::size_t kMostLinkText = 80;
constexpr std::size_t kMostFormerIds = 8;

const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Peers write some texts as other JSON values; their text form is kept rather than the entry lost.
std::string textForm(const Json* value) {
  if (!value || value->is_null()) return {};
  if (value->is_string()) return value->get<std::string>();
  return base::compact(*value);
}

std::string readCheck(const Json* value) {
  if (!value) return {};
  if (value->is_boolean()) return value->get<bool>() ? "ok" : "";
  if (!value->is_string()) return {};
  const auto text = value->get<std::string>();
  return text == "ok" || text == "other" || text == "nobody" ? text : std::string();
}

std::vector<OwnLink> readOwnLinks(const Json* value) {
  std::vector<OwnLink> out;
  if (!value || !value->is_array()) return out;
  for (const auto& item : *value) {
    if (!item.is_object()) continue;
    auto label = item.find("l");
    auto address = item.find("u");
    if (label == item.end() || address == item.end() || !label->is_string() || !address->is_string())
      continue;
    out.push_back({label->get<std::string>(), address->get<std::string>()});
  }
  return out;
}

}  // namespace

std::string tidyBuddyHandle(std::string_view text) {
  std::string_view t = base::trimmed(text);
  while (!t.empty() && t.front() == '@')
    t.remove_prefix(1);
  return base::asciiLower(base::trimmed(t));
}

base::OrderedJson Buddy::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["u"] = username;
  out["i"] = id;
  out["k"] = key;
  out["n"] = name;
  out["b"] = bio;
  out["s"] = state;
  out["a"] = at;
  if (!picture.empty()) out["p"] = picture;
  if (!status.empty()) out["st"] = status;
  if (!links.empty()) {
    base::OrderedJson map = base::OrderedJson::object();
    for (const auto& [network, handle] : links)
      map[network] = handle;
    out["l"] = std::move(map);
  }
  if (cosmetics.is_object() && !cosmetics.empty()) out["cx"] = cosmetics;
  if (home) out["h"] = *home;
  if (!check.empty()) out["ck"] = check;
  if (!banner.empty()) out["bp"] = banner;
  if (!own.empty()) {
    base::OrderedJson list = base::OrderedJson::array();
    for (const auto& link : own)
      list.push_back({{"l", link.label}, {"u", link.address}});
    out["ol"] = std::move(list);
  }
  if (!formerIds.empty()) out["w"] = formerIds;
  return out;
}

std::optional<Buddy> Buddy::fromJson(const base::OrderedJson& value) {
  if (!value.is_object()) return std::nullopt;
  const Json* u = member(value, "u");
  const Json* i = member(value, "i");
  const Json* k = member(value, "k");
  if (!u || !i || !k || !u->is_string() || !i->is_string() || !k->is_string()) return std::nullopt;

  Buddy b;
  b.username = u->get<std::string>();
  b.id = i->get<std::string>();
  b.key = k->get<std::string>();

  if (const Json* a = member(value, "a")) {
    if (!a->is_number()) return std::nullopt;
    if (a->is_number_float()) {
      // A stamp beyond any real time is outside input gone wrong; it must not overflow the conversion.
      const double stamp = std::trunc(a->get<double>());
      if (!std::isfinite(stamp) || std::fabs(stamp) > 9.0e18) return std::nullopt;
      b.at = static_cast<std::int64_t>(stamp);
    } else if (a->is_number_unsigned()) {
      const auto stamp = a->get<std::uint64_t>();
      if (stamp > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      b.at = static_cast<std::int64_t>(stamp);
    } else {
      b.at = a->get<std::int64_t>();
    }
  }
  if (const Json* p = member(value, "p"); p && p->is_string()) {
    auto text = p->get<std::string>();
    if (base::utf16Length(text) <= kMostPicture) b.picture = std::move(text);
  }
  b.name = textForm(member(value, "n"));
  b.bio = textForm(member(value, "b"));
  b.status = textForm(member(value, "st"));
  const Json* s = member(value, "s");
  b.state = s ? textForm(s) : "yes";

  if (const Json* l = member(value, "l"); l && l->is_object()) {
    std::size_t seen = 0;
    for (auto it = l->begin(); it != l->end() && seen < kMostLinks; ++it, ++seen) {
      if (!it.value().is_string()) continue;
      auto handle = it.value().get<std::string>();
      if (base::utf16Length(handle) > kMostLinkText) continue;
      b.links.emplace_back(it.key(), std::move(handle));
    }
  }
  if (const Json* cx = member(value, "cx"); cx && cx->is_object()) b.cosmetics = *cx;
  if (const Json* h = member(value, "h"); h && h->is_object()) b.home = *h;
  b.check = readCheck(member(value, "ck"));
  if (const Json* bp = member(value, "bp"); bp && bp->is_string()) {
    auto text = bp->get<std::string>();
    if (!text.empty() && base::utf16Length(text) <= kMostBanner) b.banner = std::move(text);
  }
  b.own = readOwnLinks(member(value, "ol"));
  if (const Json* w = member(value, "w"); w && w->is_array()) {
    for (std::size_t n = 0; n < w->size() && n < kMostFormerIds; ++n) {
      if ((*w)[n].is_string()) b.formerIds.push_back((*w)[n].get<std::string>());
    }
  }
  return b;
}

Buddy Buddy::copyWith(const Changes& c) const {
  Buddy out = *this;
  if (c.username) out.username = *c.username;
  if (c.home) out.home = *c.home;
  if (c.id) out.id = *c.id;
  if (c.key) out.key = *c.key;
  if (c.name) out.name = *c.name;
  if (c.bio) out.bio = *c.bio;
  if (c.picture) out.picture = *c.picture;
  if (c.status) out.status = *c.status;
  if (c.links) out.links = *c.links;
  if (c.state) out.state = *c.state;
  if (c.cosmetics) out.cosmetics = *c.cosmetics;
  if (c.banner) out.banner = *c.banner;
  if (c.own) out.own = *c.own;
  if (c.check) out.check = *c.check;
  return out;
}

std::string Buddy::shown() const {
  std::string_view t = base::trimmed(name.empty() ? username : name);
  while (!t.empty() && t.front() == '@')
    t.remove_prefix(1);
  return std::string(base::trimmed(t));
}

}  // namespace doviridaz
