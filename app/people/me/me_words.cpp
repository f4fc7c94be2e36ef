// The profile's pieces: the words (name, bio, status, links, cosmetics), the picture and the banner,
// each with a stamp of its last change, taken from other devices only when newer.

#include <glib.h>

#include <algorithm>

#include "app/people/me/me.h"

namespace me {
namespace {

constexpr std::size_t kMostStatus = 80;
constexpr std::size_t kMostPast = 6;
constexpr std::size_t kMostSmall = 24'000;
constexpr std::size_t kMostSharp = 48'000;
constexpr std::size_t kMostFull = 280'000;

bool blank(gunichar c) {
  return g_unichar_isspace(c) || c == ' ';
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// Trimmed, every run of white space one space, at most 80 code points.
std::string statusOf(const std::string& text) {
  const std::string valid =
      g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr) ? text : std::string();
  std::string out;
  bool inSpace = false;
  for (const char* p = valid.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (blank(c)) {
      inSpace = true;
      continue;
    }
    if (inSpace && !out.empty()) out += ' ';
    inSpace = false;
    out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  const glong points = g_utf8_strlen(out.c_str(), -1);
  if (points > static_cast<glong>(kMostStatus)) {
    const char* cut = g_utf8_offset_to_pointer(out.c_str(), kMostStatus);
    out.resize(static_cast<std::size_t>(cut - out.c_str()));
  }
  return out;
}

std::string linksText(const std::vector<OwnLink>& links) {
  if (links.empty()) return {};
  base::Json list = base::Json::array();
  for (const auto& l : links)
    list.push_back(l.toJson());
  return list.dump();
}

}  // namespace

const std::vector<std::string>& Me::pieces() {
  static const std::vector<std::string> names = {"words", "picture", "banner"};
  return names;
}

std::int64_t Me::ownAt(const std::string& piece) const {
  const std::string text = choice("me_at_" + piece);
  if (text.empty() || text.size() > 18 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoll(text);
}

void Me::_changedHere(const std::string& piece) {
  const std::int64_t now = clock_.epochMs();
  const std::int64_t previous = ownAt(piece);
  set("me_at_" + piece, std::to_string(previous < now ? now : previous + 1));
  ownChanged_.add(piece);
}

std::map<std::string, std::string> Me::_choicesKept() const {
  std::map<std::string, std::string> out;
  for (const auto& c : CosmeticCatalog::all()) {
    if (c.choices.empty()) continue;
    const std::string text = choice("me_choice_" + c.id);
    if (!text.empty()) out[c.id] = text;
  }
  return out;
}

base::Json Me::_ownWords() const {
  base::Json links = base::Json::array();
  for (const auto& l : ownLinks())
    links.push_back(l.toJson());
  base::Json choices = base::Json::object();
  for (const auto& [id, text] : _choicesKept())
    choices[id] = text;
  return base::Json{{"n", displayName()}, {"b", bio()},  {"st", status()},
                    {"sl", shareLinks()}, {"ol", links}, {"cx", cosmetics().toJson()},
                    {"ch", choices}};
}

std::vector<base::Json> Me::ownPieces(const std::string& piece) const {
  if (piece == "words") return {_ownWords()};
  if (piece == "picture") {
    const std::string small = picture();
    if (small.empty()) return {base::Json{{"p", ""}}};
    return {base::Json{{"p", small}}, base::Json{{"pp", choice("me_picture_sharp")}}};
  }
  if (piece == "banner") return {base::Json{{"bp", banner()}}};
  return {};
}

void Me::setProfile(std::optional<std::string> displayName, std::optional<std::string> bio,
                    std::optional<std::string> status) {
  const bool any = displayName || bio || status;
  const std::string before = any ? _ownWords().dump() : std::string();
  if (displayName) set("me_display", trimmed(*displayName));
  if (bio) set("me_bio", trimmed(*bio));
  if (status) set("me_status", statusOf(*status));
  if (any && _ownWords().dump() != before) _changedHere("words");
  notify();
}

void Me::setShareLinks(bool on) {
  if (on != shareLinks()) _changedHere("words");
  setFlag("me_share_links", on);
  notify();
}

std::vector<OwnLink> Me::ownLinks() const {
  const auto json = base::parseJson(choice("me_own_links"));
  if (!json) return {};
  return OwnLink::listOf(*json).value_or(std::vector<OwnLink>{});
}

void Me::setOwnLinks(const std::vector<OwnLink>& links) {
  base::Json list = base::Json::array();
  for (const auto& l : links)
    list.push_back(l.toJson());
  const auto kept = OwnLink::listOf(list).value_or(std::vector<OwnLink>{});
  const std::string before = choice("me_own_links");
  const std::string after = linksText(kept);
  set("me_own_links", after);
  if (after != before) _changedHere("words");
  notify();
}

// Pictures.

std::string Me::pictureSharp() const {
  const std::string sharp = choice("me_picture_sharp");
  const std::string small = picture();
  return !sharp.empty() && !small.empty() ? sharp : small;
}

std::string Me::pictureOwn() const {
  const std::string full = choice("me_picture_full");
  return !full.empty() && !picture().empty() ? full : pictureSharp();
}

std::vector<std::string> Me::picturesPast() const {
  std::vector<std::string> out;
  const auto json = base::parseJson(choice("me_picture_past"));
  if (!json || !json->is_array()) return out;
  for (const auto& item : *json)
    if (item.is_string() && !item.get<std::string>().empty()) out.push_back(item.get<std::string>());
  return out;
}

void Me::_keepPast(const std::vector<std::string>& list) {
  if (list.empty()) {
    set("me_picture_past", "");
    return;
  }
  base::Json kept = base::Json::array();
  for (std::size_t i = 0; i < list.size() && i < kMostPast; ++i)
    kept.push_back(list[i]);
  set("me_picture_past", kept.dump());
}

// The picture shown before goes to the front of the past pictures.
void Me::keepPastAround(const std::string& before) {
  const std::string now = pictureOwn();
  std::vector<std::string> list;
  if (!before.empty() && before != now) list.push_back(before);
  for (const auto& p : picturesPast())
    if (p != before && p != now) list.push_back(p);
  _keepPast(list);
}

void Me::setPicture(const std::optional<ProfilePicture>& given) {
  const ProfilePicture picture = given.value_or(ProfilePicture{});
  const std::string before = pictureOwn();
  const std::string sharp = picture.sharp.size() <= kMostSharp ? picture.sharp : std::string();
  std::string small = picture.small;
  if (small.empty() || small.size() > kMostSmall) small = sharp.size() <= kMostSmall ? sharp : std::string();
  set("me_picture", !sharp.empty() ? small : std::string());
  set("me_picture_sharp", !small.empty() ? sharp : std::string());
  set("me_picture_full", !small.empty() && picture.full.size() <= kMostFull ? picture.full : std::string());
  keepPastAround(before);
  if (pictureOwn() != before) _changedHere("picture");
  notify();
}

void Me::setBanner(const std::optional<std::string>& banner) {
  const std::string text = banner && banner->size() <= ProfilePictures::kMostBanner ? *banner : std::string();
  const bool changed = text != this->banner();
  set("me_banner", text);
  if (changed) _changedHere("banner");
  notify();
}

void Me::forgetPast(const std::string& picture) {
  auto list = picturesPast();
  std::erase(list, picture);
  _keepPast(list);
  notify();
}

// Taking a piece from another device.

bool Me::takeOwn(const std::string& piece, std::int64_t at, const base::Json& body) {
  if (std::find(pieces().begin(), pieces().end(), piece) == pieces().end() || ownAt(piece) >= at || !store_)
    return false;
  if (!body.is_object()) return false;
  if (piece == "words") {
    if (body.contains("n") && body["n"].is_string()) set("me_display", trimmed(body["n"].get<std::string>()));
    if (body.contains("b") && body["b"].is_string()) set("me_bio", trimmed(body["b"].get<std::string>()));
    if (body.contains("st") && body["st"].is_string())
      set("me_status", statusOf(body["st"].get<std::string>()));
    if (body.contains("sl") && body["sl"].is_boolean()) setFlag("me_share_links", body["sl"].get<bool>());
    if (body.contains("ol"))
      set("me_own_links", linksText(OwnLink::listOf(body["ol"]).value_or(std::vector<OwnLink>{})));
    if (body.contains("cx")) {
      const Cosmetics worn = Cosmetics::fromJson(body["cx"]).value_or(Cosmetics{});
      set("me_cosmetics", worn.isEmpty() ? std::string() : worn.toJson().dump());
    }
    if (body.contains("ch") && body["ch"].is_object())
      for (const auto& c : CosmeticCatalog::all()) {
        if (c.choices.empty() || !body["ch"].contains(c.id)) continue;
        const auto& value = body["ch"][c.id];
        if (value.is_string() && value.get<std::string>().size() < 200)
          set("me_choice_" + c.id, value.get<std::string>());
      }
  } else if (piece == "picture") {
    if (!body.contains("p") || !body["p"].is_string() || body["p"].get<std::string>().size() > kMostSmall)
      return false;
    const std::string p = body["p"].get<std::string>();
    const std::string sharp = !p.empty() && body.contains("pp") && body["pp"].is_string() &&
                                      body["pp"].get<std::string>().size() <= kMostSharp
                                  ? body["pp"].get<std::string>()
                                  : std::string();
    const std::string before = pictureOwn();
    set("me_picture", p);
    set("me_picture_sharp", sharp);
    set("me_picture_full", "");
    keepPastAround(before);
  } else {
    if (!body.contains("bp") || !body["bp"].is_string()) return false;
    const std::string bp = body["bp"].get<std::string>();
    if (!bp.empty() && !ProfilePictures::goodBanner(bp)) return false;
    set("me_banner", bp);
  }
  set("me_at_" + piece, std::to_string(at));
  notify();
  return true;
}

// The words in the kept copy on the relay, so a new device of the account gets them back.
base::Task<void> Me::syncOwnWords() {
  co_await base::boundTo(*lifetime_);
  try {
    base::Task<bool> checking = curlReady();
    if (!co_await checking) co_return;
    auto wordsAt = [](const std::optional<base::Json>& copy) -> std::int64_t {
      if (!copy || !copy->contains("profile") || !(*copy)["profile"].is_object()) return 0;
      const auto& profile = (*copy)["profile"];
      if (!profile.contains("words") || !profile["words"].is_object()) return 0;
      return base::readInt(profile["words"], "t").value_or(0);
    };
    base::Task<std::optional<base::Json>> reading = curlKept(true);
    const auto copy = co_await reading;
    const std::int64_t keptAt = wordsAt(copy);
    if (ownAt("words") < keptAt) takeOwn("words", keptAt, (*copy)["profile"]["words"]);
    const std::int64_t mine = ownAt("words");
    if (keptAt >= mine) co_return;
    base::Task<std::optional<base::Json>> again = curlKept(true);
    const auto latest = co_await again;
    if (wordsAt(latest) >= mine) co_return;
    base::Json next = latest ? *latest : base::Json::object();
    if (!next.contains("v")) next["v"] = 1;
    if (!next.contains("entries")) next["entries"] = base::Json::object();
    base::Json words = _ownWords();
    words["t"] = mine;
    next["profile"] = base::Json{{"words", words}};
    base::Task<void> keeping = curlKeep(next);
    co_await keeping;
  } catch (const std::exception&) {
    // The next change or timer tries again; nothing to tell the user.
  }
}

// The badge shown on the profile.
base::Task<void> Me::setShowcase(std::string badge) {
  co_await base::boundTo(*lifetime_);
  showcase_ = badge;
  set("me_showcase", badge);
  notify();
  base::Json request{{"dir", "showcase"}, {"badge", badge}};
  base::Task<base::Json> asking = _ask(request, "tirls");
  co_await asking;
}

}  // namespace me
