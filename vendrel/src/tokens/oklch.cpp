#include "vendrel/src/tokens/oklch.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vendrel {
namespace {

constexpr double kPi = 3.14159265358979323846;

double linearise(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

double encode(double x) {
  double v;
  if (x <= 0) {
    v = 0;
  } else if (x > 0.0031308) {
    v = 1.055 * std::pow(x, 1 / 2.4) - 0.055;
  } else {
    v = 12.92 * x;
  }
  return std::clamp(v, 0.0, 1.0);
}

double positiveModulo(double value, double modulus) {
  double m = std::fmod(value, modulus);
  if (m < 0) m += modulus;
  if (m >= modulus) m = 0;
  return m;
}

}  // namespace

const Oklch Oklch::transparent{0, 0, 0, 0};
const Oklch Oklch::white{1, 0, 0, 1};
const Oklch Oklch::black{0, 0, 0, 1};

Oklch Oklch::fromSrgb(double r, double g, double b, double alpha) {
  r = linearise(r);
  g = linearise(g);
  b = linearise(b);
  double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  double L = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
  double A = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
  double B = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
  double C = std::sqrt(A * A + B * B);
  double h = std::atan2(B, A) * 180 / kPi;
  if (h < 0) h += 360;
  if (C < 1e-7) C = 0;
  return {L, C, h, alpha};
}

Oklch Oklch::fromColor(const Color& color) { return fromSrgb(color.r, color.g, color.b, color.a); }

Color Oklch::toColor() const {
  double A = c * std::cos(h * kPi / 180);
  double B = c * std::sin(h * kPi / 180);
  double lp = l + 0.3963377774 * A + 0.2158037573 * B;
  double mp = l - 0.1055613458 * A - 0.0638541728 * B;
  double sp = l - 0.0894841775 * A - 1.2914855480 * B;
  double L = lp * lp * lp, M = mp * mp * mp, S = sp * sp * sp;
  double R = 4.0767416621 * L - 3.3077115913 * M + 0.2309699292 * S;
  double G = -1.2684380046 * L + 2.6097574011 * M - 0.3413193965 * S;
  double Bl = -0.0041960863 * L - 0.7034186147 * M + 1.7076147010 * S;
  return {encode(R), encode(G), encode(Bl), std::clamp(alpha, 0.0, 1.0)};
}

Oklch Oklch::mix(const Oklch& p, const Oklch& q, double wp, double wq) {
  double alpha = p.alpha * wp + q.alpha * wq;
  if (!(alpha > 0)) return transparent;
  double L, C;
  if (p.alpha == 0) {
    L = q.l;
    C = q.c;
  } else if (q.alpha == 0) {
    L = p.l;
    C = p.c;
  } else {
    L = (p.l * p.alpha * wp + q.l * q.alpha * wq) / alpha;
    C = (p.c * p.alpha * wp + q.c * q.alpha * wq) / alpha;
  }
  bool pHueless = p.alpha == 0 || p.c < 1e-5;
  bool qHueless = q.alpha == 0 || q.c < 1e-5;
  double h;
  if (pHueless && qHueless) {
    h = 0;
  } else if (pHueless) {
    h = q.h;
  } else if (qHueless) {
    h = p.h;
  } else {
    double d = q.h - p.h;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    h = positiveModulo(p.h + d * wq, 360);
  }
  return {L, C, h, alpha};
}

std::string shortestDecimal(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  // "1e-07" reads back the same as "1e-7"; keep the shorter exponent.
  auto e = text.find('e');
  if (e != std::string::npos) {
    std::size_t digits = e + 1;
    if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) {
      if (text[digits] == '+') {
        text.erase(digits, 1);
      } else {
        ++digits;
      }
    }
    while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  }
  return text;
}

std::string Oklch::toString() const {
  return "oklch(" + shortestDecimal(l) + " " + shortestDecimal(c) + " " + shortestDecimal(h) + " / " +
         shortestDecimal(alpha) + ")";
}

}  // namespace vendrel
