#include "vendrel/src/tokens/css_context.h"

#include <functional>

namespace vendrel {

std::size_t CssContext::hash() const {
  std::size_t h = 0;
  for (double v : {rem, em, vw, vh, dpr, textDpr}) {
    h = h * 1000003u ^ std::hash<double>{}(v);
  }
  return h;
}

}  // namespace vendrel
