#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/looks/effect_catalogue.h"
#include "base/task.h"
#include "engine/ui/geometry.h"

namespace looks {

// One sprite picture: a single frame, or a horizontal strip of 6 frames played at 8 frames a second.
struct EffectSprite {
  std::shared_ptr<cairo_surface_t> image;
  int frames = 1;

  engine::ui::Rect at(int index, double seconds) const;
};

// The pictures an effect is flown with: large heroes and a swarm of small pieces.
struct EffectSprites {
  std::vector<EffectSprite> heroes;
  std::vector<EffectSprite> swarm;

  // Where the sprites come from: the asset paths the app carries, and a reader that decodes one of them
  // (none when it can't). The app ships no sprite pictures yet, so the default source lists none.
  struct Source {
    std::function<std::vector<std::string>()> list;
    std::function<std::shared_ptr<cairo_surface_t>(const std::string&)> decode;
  };
  static void setSource(Source source);

  // The effect's sprite set (none when it has no pictures or one can't be read), kept for the three most
  // recently played effects. Pictures are read and decoded on a worker, never on the main loop; a second
  // play of the same effect, also while its load is still running, shares the same result.
  static base::Task<std::shared_ptr<const EffectSprites>> of(ScreenEffect effect);
  // Reads and decodes on the calling thread; the source's functions must be safe to call off the main loop.
  static std::shared_ptr<const EffectSprites> load(ScreenEffect effect, const Source& source);
  static std::size_t held();
};

}  // namespace looks
