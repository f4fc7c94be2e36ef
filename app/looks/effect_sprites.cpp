#include "app/looks/effect_sprites.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>

#include "base/run_aside.h"

namespace looks {

namespace {

struct Holder {
  EffectSprites::Source source;
  std::list<std::pair<ScreenEffect, base::Task<std::shared_ptr<const EffectSprites>>>>
      held;  // least recent first
};

Holder& holder() {
  static Holder h;
  return h;
}

struct Found {
  char kind;
  std::string digits;
  std::string path;
};

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Orders digit strings by their decimal value, however long they are.
bool numericallyBefore(const std::string& a, const std::string& b) {
  auto trim = [](const std::string& s) {
    std::size_t i = s.find_first_not_of('0');
    return i == std::string::npos ? std::string() : s.substr(i);
  };
  std::string x = trim(a), y = trim(b);
  if (x.size() != y.size()) return x.size() < y.size();
  return x < y;
}

}  // namespace

engine::ui::Rect EffectSprite::at(int index, double seconds) const {
  double w = image ? cairo_image_surface_get_width(image.get()) : 0;
  double h = image ? cairo_image_surface_get_height(image.get()) : 0;
  int f = std::max(1, frames);
  int frame = 0;
  if (f > 1)
    frame = static_cast<int>(((index + static_cast<long long>(std::floor(seconds * 8))) % f + f) % f);
  return {frame * w / f, 0, w / f, h};
}

void EffectSprites::setSource(Source source) {
  holder().source = std::move(source);
  holder().held.clear();
}

std::size_t EffectSprites::held() {
  return holder().held.size();
}

std::shared_ptr<const EffectSprites> EffectSprites::load(ScreenEffect effect, const Source& source) {
  if (!source.list || !source.decode) return nullptr;
  const std::string prefix = std::string("assets/effects/") + effectName(effect) + "-";
  std::vector<Found> found;
  for (const auto& path : source.list()) {
    if (path.rfind(prefix, 0) != 0 || path.size() < prefix.size() + 7) continue;
    char kind = path[prefix.size()];
    if (kind != 'h' && kind != 'p' && kind != 'a') continue;
    std::string rest = path.substr(prefix.size() + 1);
    if (rest.size() < 6 || rest.substr(rest.size() - 5) != ".webp") continue;
    std::string digits = rest.substr(0, rest.size() - 5);
    if (!allDigits(digits)) continue;
    found.push_back({kind, digits, path});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return numericallyBefore(a.digits, b.digits); });
  std::map<std::string, std::string> strips;
  for (const auto& f : found)
    if (f.kind == 'a') strips[f.digits] = f.path;
  auto sprites = std::make_shared<EffectSprites>();
  auto decode = [&](const std::string& path, int frames, std::vector<EffectSprite>& into) -> bool {
    auto image = source.decode(path);
    if (!image || cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return false;
    into.push_back({image, frames});
    return true;
  };
  std::map<std::string, bool> stripUsed;
  for (const auto& f : found)
    if (f.kind == 'h') {
      auto strip = strips.find(f.digits);
      if (strip != strips.end()) stripUsed[f.digits] = true;
      bool strip6 = strip != strips.end();
      if (!decode(strip6 ? strip->second : f.path, strip6 ? 6 : 1, sprites->heroes)) return nullptr;
    }
  for (const auto& f : found)
    if (f.kind == 'a' && !stripUsed.count(f.digits))
      if (!decode(f.path, 6, sprites->heroes)) return nullptr;
  for (const auto& f : found)
    if (f.kind == 'p' && !decode(f.path, 1, sprites->swarm)) return nullptr;
  if (sprites->heroes.empty() && sprites->swarm.empty()) return nullptr;
  return sprites;
}

base::Task<std::shared_ptr<const EffectSprites>> EffectSprites::of(ScreenEffect effect) {
  auto& h = holder();
  base::Task<std::shared_ptr<const EffectSprites>> entry;
  bool had = false;
  for (auto it = h.held.begin(); it != h.held.end(); ++it)
    if (it->first == effect) {
      entry = it->second;
      had = true;
      h.held.erase(it);
      break;
    }
  if (!had) {
    if (!h.source.list || !h.source.decode) {
      // Nothing to read: no worker needed.
      base::Completer<std::shared_ptr<const EffectSprites>> none;
      none.complete(nullptr);
      entry = none.task();
    } else {
      Source source = h.source;
      entry = base::runAside([source, effect]() -> std::shared_ptr<const EffectSprites> {
        // A reader that fails by throwing fails only this set: the effect is then drawn without sprites.
        try {
          return load(effect, source);
        } catch (...) {
          return nullptr;
        }
      });
    }
  }
  h.held.emplace_back(effect, entry);
  while (h.held.size() > 3)
    h.held.pop_front();
  return entry;
}

}  // namespace looks
