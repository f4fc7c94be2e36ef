#include "vendrel/src/components/glass_filter.h"

#include "vendrel/src/components/saturation.h"
#include "vendrel/src/components/ui_types.h"

namespace vendrel {

VendrelGlassFilter vendrelGlassFilter(const Tokens& tokens) {
  return {tokens.len("vendrel-blur-lg"), saturateFilter(tokens.len("vendrel-glass-saturate"))};
}

ui::Child VendrelGlassFilter::over(ui::Child child, double radius) const {
  auto filter = make<ui::BackdropFilter>(sigma, std::move(child));
  filter->matrix = saturation;
  filter->radius = ui::Radius::all(radius);
  return make<ui::ClipRRect>(ui::Radius::all(radius), filter);
}

}  // namespace vendrel
