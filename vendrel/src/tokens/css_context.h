#pragma once

#include <cstddef>

namespace vendrel {

// What units that depend on their surroundings refer to. rem is always 16 here; dpr snaps hairlines and
// textDpr snaps text line boxes.
struct CssContext {
  double rem = 16;
  double em = 16;
  double vw = 390;
  double vh = 844;
  double dpr = 1;
  double textDpr = 1;

  bool operator==(const CssContext&) const = default;

  CssContext withEm(double newEm) const {
    CssContext copy = *this;
    copy.em = newEm;
    copy.rem = 16;
    return copy;
  }

  std::size_t hash() const;
};

}  // namespace vendrel
