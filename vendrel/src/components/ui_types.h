#pragma once

#include <string>

#include "engine/ui/animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "vendrel/src/logic/vector_path.h"
#include "vendrel/src/tokens/css_shadow.h"
#include "vendrel/src/tokens/css_values.h"
#include "vendrel/src/tokens/text_style.h"

// The token engine speaks its own plain types; the painting layer takes these.
namespace vendrel {

namespace ui = engine::ui;

inline ui::Color toUi(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline ui::Curve toUi(const Curve& c) { return c.linear ? ui::Curve::linear() : ui::Curve(c.x1, c.y1, c.x2, c.y2); }
inline ui::Micros toUi(Duration d) { return static_cast<ui::Micros>(d.count()); }
ui::BoxShadow toUi(const BoxShadow& s);

// A text style laid over base: what the style leaves unset comes from base.
ui::TextStyle toUi(const TextStyle& style, const ui::TextStyle& base = {});

ui::Path toUi(const VectorPath& path);

template <typename T, typename... A>
std::shared_ptr<T> make(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}

}  // namespace vendrel
