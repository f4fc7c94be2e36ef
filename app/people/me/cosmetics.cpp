#include "app/people/me/cosmetics.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace me {
namespace {

struct KindRow {
  const char* key;
  const char* folder;
  const char* label;
};

constexpr KindRow kKinds[] = {
    {"d", "decorations", "Profile picture border"},
    {"r", "borders", "Picture border"},
    {"bn", "banners", "Banner"},
    {"ne", "names", "Name effect"},
    {"pe", "effects", "Profile effect"},
    {"fr", "frames", "Profile frame"},
    {"np", "nameplates", "Nameplate"},
};

const KindRow& rowOf(CosmeticKind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

bool contains(const std::vector<std::string>& held, const std::string& item) {
  return std::find(held.begin(), held.end(), item) != held.end();
}

// "zelko-trail" reads "Zelko Trail".
std::string nameOf(const std::string& id) {
  std::string out;
  bool start = true;
  for (const char c : id) {
    if (c == '-') {
      out += ' ';
      start = true;
    } else {
      out += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      start = false;
    }
  }
  return out;
}

// "id" or "id (Name)".
std::pair<std::string, std::string> idAndName(const std::string& entry) {
  const auto open = entry.find(" (");
  if (open == std::string::npos) return {entry, nameOf(entry)};
  return {entry.substr(0, open), entry.substr(open + 2, entry.size() - open - 3)};
}

std::vector<Cosmetic> build() {
  std::vector<Cosmetic> all;
  auto add = [&](CosmeticKind kind, const std::string& entry, std::optional<int> price,
                 const std::string& style, const std::string& colour = "#8A93B8",
                 const std::string& colour2 = "") {
    Cosmetic c;
    c.kind = kind;
    std::tie(c.id, c.name) = idAndName(entry);
    c.price = price;
    c.style = style;
    c.colour = colour;
    c.colour2 = colour2;
    all.push_back(std::move(c));
    return &all.back();
  };
  auto group = [&](CosmeticKind kind, std::initializer_list<const char*> entries, std::optional<int> price,
                   const std::string& style, bool unlisted = false) {
    for (const char* entry : entries)
      add(kind, entry, price, style)->unlisted = unlisted;
  };
  using K = CosmeticKind;

  add(K::decoration, "space-station", std::nullopt, "texture", "#C9CDD3", "#F2C230")->pack =
      CosmeticPack::alpha;
  add(K::frame, "space-station", std::nullopt, "texture", "#C9CDD3", "#F2C230")->pack = CosmeticPack::alpha;
  add(K::name, "ion-thruster (Vov Thruster)", std::nullopt, "thruster")->pack = CosmeticPack::alpha;

  group(K::name,
        {"prism",        "embers",    "nebula",        "quantum",         "zelko-trail",  "gold-drip",
         "kaleidoscope", "holo-card", "shadow-clones", "spotlight",       "hearts",       "shards",
         "blue-flame",   "god-rays",  "rainbow-flame", "one-bit (1-Bit)", "chroma-pulse", "moonlight",
         "sakura",       "crystal",   "velvet",        "scanner",         "demo-plasma"},
        500, "shader");
  group(K::decoration,
        {"aurora-ring", "fire-crown", "galaxy-swirl", "glitch", "corona", "saturn", "nebula-ring",
         "diamond-ring"},
        500, "shader");
  group(K::effect,
        {"aurora", "nebula", "thunderstorm", "god-rays", "meteor-shower", "ink-drift", "solar-wind",
         "fireworks", "love"},
        500, "shader");

  const PieceChoice wings{"wings", "Wings", {{"prismatic", "Prismatic"}, {"moonfae", "Moonfae"}}, 3};
  const PieceChoice frameChoice{"frame", "Frame", {{"corvel", "Corvel"}, {"filigree", "Filigree"}}, 1};
  auto levelled = [&](CosmeticKind kind, const char* id, int price, std::vector<int> levels,
                      const char* style) {
    Cosmetic* c = add(kind, id, price, style, "#3A4A80", "#B8C6FF");
    c->levels = std::move(levels);
    c->choices = {wings};
    return c;
  };
  levelled(K::nameplate, "galaxy", 5000, {1000, 2000, 3000, 5000}, "texture")->choices.push_back(frameChoice);
  levelled(K::decoration, "lotus", 5000, {1000, 2000, 3000, 5000}, "frame");
  levelled(K::decoration, "orbit", 2500, {500, 1000, 1500, 2500}, "frame");
  levelled(K::nameplate, "orbit", 2500, {500, 1000, 1500, 2500}, "texture");
  levelled(K::frame, "star-spine", 5000, {1000, 2000, 3000, 5000}, "frame");

  group(K::nameplate,
        {"corvel",
         "rocket (Liftoff)",
         "crown (Royalty)",
         "flame (Hot Streak)",
         "zelko (Zelko Mode)",
         "heart (Smitten)",
         "bolt (Overcharged)",
         "moon (Night Owl)",
         "sakura",
         "gem (Cut Glass)",
         "controller (Player One)",
         "planet (Ringworld)",
         "ufo (Abducted)",
         "mushroom (Toadstool)",
         "wave (Swell)",
         "skull (Bone Zone)",
         "note (Beat Drop)",
         "coffee (Coffee Break)",
         "satellite (Ground Control)",
         "terminal (Root Access)",
         "rank-bronze (Bronze Rank)",
         "rank-silver (Silver Rank)",
         "rank-gold (Gold Rank)",
         "rank-diamond (Diamond Rank)",
         "rank-master (Grandmaster)",
         "neon-fin",
         "racer (Pole Position)",
         "tidepool",
         "campfire",
         "medic",
         "sweetheart",
         "voltage",
         "reaper",
         "moonlit",
         "superstar",
         "evergreen",
         "carbon",
         "encore",
         "afterburner",
         "mainframe",
         "ink",
         "snowdrift",
         "sunset-strip",
         "vaporwave",
         "laurel",
         "arcade",
         "party-time",
         "thunderhead",
         "magma",
         "permafrost",
         "canopy",
         "chrome",
         "bullion",
         "starfield",
         "candy-stripe",
         "stealth",
         "northern-lights",
         "blood-moon",
         "hanami",
         "overclock"},
        500, "texture", true);
  group(K::nameplate, {"brackets", "squiggle"}, 500, "texture");
  group(K::border,
        {"silver-filigree (Silver filigree)", "neon-tube (Neon)", "dotted-orbit (Orbit)",
         "gold-laurel (Laurel)", "holo-foil (Holo foil)", "rope-knot (Rope)", "pixel-ring (Pixel)",
         "smoke-ring (Smoke)"},
        std::nullopt, "texture");
  group(K::banner,
        {"midnight-fog (Midnight fog)", "dialup-dusk (Dial-up dusk)", "lamplight-street (Lamplight)",
         "phosphor-grid (Phosphor grid)", "aurora", "paper-zelkos (Paper zelkos)", "deep-space (Deep space)",
         "sunset-dunes (Sunset dunes)", "city-rain (City rain)", "forest-mist (Forest mist)"},
        std::nullopt, "texture");
  group(K::name, {"flame", "galaxy", "gold-leaf (Gold leaf)", "ice", "holographic", "toxic"}, std::nullopt,
        "texture");
  group(K::name, {"sunrise", "ocean"}, std::nullopt, "gradient");
  group(K::name, {"shimmer"}, std::nullopt, "shimmer");
  group(K::name, {"spectral-glow (Spectral glow)"}, std::nullopt, "glow");
  group(K::name, {"rainbow"}, std::nullopt, "rainbow");
  return all;
}

}  // namespace

const std::vector<CosmeticKind>& kindsInUse() {
  static const std::vector<CosmeticKind> kinds = {CosmeticKind::decoration, CosmeticKind::frame,
                                                  CosmeticKind::banner,     CosmeticKind::name,
                                                  CosmeticKind::effect,     CosmeticKind::nameplate};
  return kinds;
}

std::string keyOf(CosmeticKind kind) {
  return rowOf(kind).key;
}
std::string assetFolderOf(CosmeticKind kind) {
  return rowOf(kind).folder;
}
std::string labelOf(CosmeticKind kind) {
  return rowOf(kind).label;
}

const PackInfo& packInfo(CosmeticPack) {
  static const PackInfo alpha{"alpha", "Alpha cosmetic pack", "Alpha pack",
                              "assets/cosmetics/packs/alpha.jpg"};
  return alpha;
}

std::vector<CosmeticPack> packsOf(const std::vector<std::string>& held) {
  if (contains(held, "alpha")) return {CosmeticPack::alpha};
  return {};
}

// Cosmetics.

Cosmetics Cosmetics::withKind(CosmeticKind kind, std::string id) const {
  Cosmetics copy = *this;
  copy.slots_[static_cast<std::size_t>(kind)] = std::move(id);
  return copy;
}

bool Cosmetics::isEmpty() const {
  return std::all_of(slots_.begin(), slots_.end(), [](const std::string& s) { return s.empty(); });
}

std::size_t Cosmetics::hash() const {
  std::size_t h = 0;
  for (const auto& s : slots_)
    h = h * 31 + std::hash<std::string>()(s);
  return h;
}

bool Cosmetics::idShape(const std::string& id) {
  if (id.empty() || id.size() > 40) return false;
  auto lowerOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!lowerOrDigit(id[0])) return false;
  return std::all_of(id.begin(), id.end(), [&](char c) { return lowerOrDigit(c) || c == '-'; });
}

base::Json Cosmetics::toJson() const {
  base::Json out = base::Json::object();
  for (const CosmeticKind kind : kindsInUse())
    if (!of(kind).empty()) out[keyOf(kind)] = of(kind);
  return out;
}

std::optional<Cosmetics> Cosmetics::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  Cosmetics out;
  for (const CosmeticKind kind : kindsInUse()) {
    const std::string id = base::readString(value, keyOf(kind));
    if (idShape(id)) out.slots_[static_cast<std::size_t>(kind)] = id;
  }
  return out;
}

// Cosmetic.

std::string Cosmetic::shopId() const {
  return keyOf(kind) + ":" + id;
}

std::string Cosmetic::levelItem(int level) const {
  return level <= 1 ? shopId() : shopId() + "-" + std::to_string(level);
}

std::optional<int> Cosmetic::priceOfLevel(int level) const {
  if (level < 1 || level > static_cast<int>(levels.size())) return std::nullopt;
  return levels[static_cast<std::size_t>(level - 1)];
}

bool Cosmetic::openTo(const std::vector<std::string>& held) const {
  if (pack && !contains(held, "alpha")) return false;
  return !price || contains(held, shopId());
}

int Cosmetic::levelIn(const std::vector<std::string>& held) const {
  if (!openTo(held)) return 0;
  int level = 1;
  while (level < topLevel() && contains(held, levelItem(level + 1)))
    ++level;
  return level;
}

std::string Cosmetic::wornId(int level, const std::vector<std::string>& options) const {
  if (levels.empty() && choices.empty()) return id;
  std::string out = id;
  if (!levels.empty()) out += "-" + std::to_string(level);
  for (const auto& option : options)
    out += "-" + option;
  return out;
}

std::string Cosmetic::shownId() const {
  std::vector<std::string> firsts;
  for (const auto& choice : choices)
    firsts.push_back(choice.options.front().first);
  return wornId(topLevel(), firsts);
}

bool Cosmetic::isWorn(const std::string& worn) const {
  if (worn == id) return true;
  return (!levels.empty() || !choices.empty()) && worn.rfind(id + "-", 0) == 0;
}

bool Cosmetic::coded() const {
  return style == "shader" || style == "frame" || kind == CosmeticKind::nameplate ||
         (kind == CosmeticKind::name && style != "texture");
}

std::string Cosmetic::asset() const {
  return "assets/cosmetics/" + assetFolderOf(kind) + "/" + id + ".png";
}
std::string Cosmetic::animated() const {
  return "assets/cosmetics/" + assetFolderOf(kind) + "/" + id + ".webp";
}

// The catalogue.

const std::vector<Cosmetic>& CosmeticCatalog::all() {
  static const std::vector<Cosmetic> pieces = build();
  return pieces;
}

const std::vector<Cosmetic>& CosmeticCatalog::testPieces() {
  static const std::vector<Cosmetic> none;
  return none;
}

std::vector<Cosmetic> CosmeticCatalog::of(CosmeticKind kind) {
  std::vector<Cosmetic> out;
  for (const auto* list : {&all(), &testPieces()})
    for (const auto& c : *list)
      if (c.kind == kind) out.push_back(c);
  return out;
}

std::optional<Cosmetic> CosmeticCatalog::find(CosmeticKind kind, const std::string& worn) {
  if (worn.empty()) return std::nullopt;
  const auto pieces = of(kind);
  for (const auto& c : pieces)
    if (c.id == worn) return c;
  for (const auto& c : pieces)
    if (c.isWorn(worn)) return c;
  return std::nullopt;
}

std::vector<Cosmetic> CosmeticCatalog::forSale() {
  std::vector<Cosmetic> out;
  for (const auto* list : {&all(), &testPieces()})
    for (const auto& c : *list)
      if (c.price && !c.unlisted) out.push_back(c);
  return out;
}

std::vector<Cosmetic> CosmeticCatalog::offered(CosmeticKind kind, const std::vector<std::string>& held) {
  std::vector<Cosmetic> paid, free;
  for (const auto& c : of(kind))
    if (c.openTo(held)) (c.pack || c.price ? paid : free).push_back(c);
  paid.insert(paid.end(), free.begin(), free.end());
  return paid;
}

std::vector<Cosmetic> CosmeticCatalog::listed(CosmeticKind kind, const std::vector<std::string>& held) {
  auto out = offered(kind, held);
  for (const auto& c : of(kind))
    if (!c.openTo(held) && !c.unlisted) out.push_back(c);
  return out;
}

}  // namespace me
