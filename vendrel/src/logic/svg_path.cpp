#include "vendrel/src/logic/svg_path.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <unordered_map>

namespace vendrel {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::string quotedData(std::string_view data) { return "\"" + std::string(data) + "\""; }

// UTF-16 units before a byte offset of UTF-8 text.
std::size_t utf16Offset(std::string_view text, std::size_t bytes) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool isSeparator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isCommand(char c) {
  switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v': case 'C': case 'c':
    case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  VectorPath read() {
    for (;;) {
      skip();
      if (pos_ >= data_.size()) return path_;
      char c = data_[pos_];
      bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (letter && c != 'e' && c != 'E') {
        if (!isCommand(c)) {
          throw PathFormatError(std::string("unknown command ") + c + " in " + quotedData(data_));
        }
        command_ = c;
        ++pos_;
      } else if (command_ == 0 || command_ == 'z' || command_ == 'Z') {
        // Numbers with no command to repeat; a close takes none, so repeating it would read nothing forever.
        throw PathFormatError("no command in " + quotedData(data_));
      }
      run(command_);
    }
  }

 private:
  void skip() {
    while (pos_ < data_.size() && isSeparator(data_[pos_])) ++pos_;
  }

  [[noreturn]] void noNumber() {
    throw PathFormatError("no number at " + std::to_string(utf16Offset(data_, pos_)) + " in " + quotedData(data_));
  }

  double number() {
    skip();
    std::size_t start = pos_, i = pos_;
    if (i < data_.size() && (data_[i] == '-' || data_[i] == '+')) ++i;
    bool dot = false;
    std::size_t digits = 0;
    while (i < data_.size() && (isDigit(data_[i]) || (data_[i] == '.' && !dot))) {
      if (data_[i] == '.') {
        dot = true;
      } else {
        ++digits;
      }
      ++i;
    }
    if (digits == 0) noNumber();
    if (i < data_.size() && (data_[i] == 'e' || data_[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < data_.size() && (data_[j] == '-' || data_[j] == '+')) ++j;
      if (j < data_.size() && isDigit(data_[j])) {
        while (j < data_.size() && isDigit(data_[j])) ++j;
        i = j;
      }
    }
    double value = std::strtod(std::string(data_.substr(start, i - start)).c_str(), nullptr);
    // An overflowing exponent must not reach the painter.
    if (!std::isfinite(value)) noNumber();
    pos_ = i;
    return value;
  }

  bool flag() {
    skip();
    if (pos_ >= data_.size()) noNumber();
    return data_[pos_++] == '1';
  }

  PathPoint point(bool relative, PathPoint origin) {
    double x = number();
    double y = number();
    return relative ? PathPoint{origin.x + x, origin.y + y} : PathPoint{x, y};
  }

  void add(PathElement::Kind kind, PathPoint a = {}, PathPoint b = {}, PathPoint c = {}) {
    path_.push_back({kind, {a, b, c}});
  }

  void run(char command) {
    bool relative = command >= 'a' && command <= 'z';
    PathPoint origin = current_;
    std::optional<PathPoint> cubicControl, quadControl;
    switch (command) {
      case 'M': case 'm':
        current_ = start_ = point(relative, origin);
        add(PathElement::Kind::move, current_);
        command_ = relative ? 'l' : 'L';
        break;
      case 'L': case 'l':
        current_ = point(relative, origin);
        add(PathElement::Kind::line, current_);
        break;
      case 'H': case 'h':
        current_.x = number() + (relative ? origin.x : 0);
        add(PathElement::Kind::line, current_);
        break;
      case 'V': case 'v':
        current_.y = number() + (relative ? origin.y : 0);
        add(PathElement::Kind::line, current_);
        break;
      case 'C': case 'c': {
        PathPoint c1 = point(relative, origin), c2 = point(relative, origin), end = point(relative, origin);
        add(PathElement::Kind::cubic, c1, c2, end);
        current_ = end;
        cubicControl = c2;
        break;
      }
      case 'S': case 's': {
        PathPoint c1 = lastCubic_ ? PathPoint{2 * origin.x - lastCubic_->x, 2 * origin.y - lastCubic_->y} : origin;
        PathPoint c2 = point(relative, origin), end = point(relative, origin);
        add(PathElement::Kind::cubic, c1, c2, end);
        current_ = end;
        cubicControl = c2;
        break;
      }
      case 'Q': case 'q': {
        PathPoint c = point(relative, origin), end = point(relative, origin);
        add(PathElement::Kind::quad, c, end);
        current_ = end;
        quadControl = c;
        break;
      }
      case 'T': case 't': {
        PathPoint c = lastQuad_ ? PathPoint{2 * origin.x - lastQuad_->x, 2 * origin.y - lastQuad_->y} : origin;
        PathPoint end = point(relative, origin);
        add(PathElement::Kind::quad, c, end);
        current_ = end;
        quadControl = c;
        break;
      }
      case 'A': case 'a': {
        double rx = std::abs(number()), ry = std::abs(number()), rotation = number();
        bool large = flag(), sweep = flag();
        PathPoint end = point(relative, origin);
        if (rx == 0 || ry == 0) {
          add(PathElement::Kind::line, end);
        } else {
          arc(origin, end, rx, ry, rotation, large, sweep);
        }
        current_ = end;
        break;
      }
      case 'Z': case 'z':
        add(PathElement::Kind::close);
        current_ = start_;
        break;
    }
    lastCubic_ = cubicControl;
    lastQuad_ = quadControl;
  }

  // Endpoint to centre parameterisation, radii enlarged when too small, as SVG's implementation notes give.
  void arc(PathPoint from, PathPoint to, double rx, double ry, double degrees, bool large, bool sweep) {
    if (from == to) return;
    double phi = degrees * kPi / 180, cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double factor = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
    double cx1 = factor * rx * y1 / ry, cy1 = -factor * ry * x1 / rx;
    double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x + to.x) / 2;
    double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y + to.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
      return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && delta > 0) delta -= 2 * kPi;
    if (sweep && delta < 0) delta += 2 * kPi;
    // Radii so large that their squares overflow leave no centre to draw around; at that size the arc is
    // the straight line between its ends.
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
      add(PathElement::Kind::line, to);
      return;
    }

    int segments = static_cast<int>(std::ceil(std::abs(delta) / (kPi / 2) - 1e-9));
    if (segments < 1) segments = 1;
    double step = delta / segments;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    auto onEllipse = [&](double t, double scale, bool derivative) {
      double ex = derivative ? -rx * std::sin(t) : rx * std::cos(t);
      double ey = derivative ? ry * std::cos(t) : ry * std::sin(t);
      PathPoint p{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
      return PathPoint{p.x * scale, p.y * scale};
    };
    double t = theta;
    for (int i = 0; i < segments; ++i) {
      double t2 = t + step;
      PathPoint p1 = onEllipse(t, 1, false), d1 = onEllipse(t, k, true);
      PathPoint p2 = onEllipse(t2, 1, false), d2 = onEllipse(t2, k, true);
      PathPoint end = i == segments - 1 ? to : PathPoint{cx + p2.x, cy + p2.y};
      add(PathElement::Kind::cubic, {cx + p1.x + d1.x, cy + p1.y + d1.y}, {cx + p2.x - d2.x, cy + p2.y - d2.y}, end);
      t = t2;
    }
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  char command_ = 0;
  PathPoint current_, start_;
  std::optional<PathPoint> lastCubic_, lastQuad_;
  VectorPath path_;
};

struct PathCache {
  static constexpr std::size_t kCapacity = 4096;
  static constexpr std::size_t kDrop = 1024;
  std::unordered_map<std::string, std::shared_ptr<const VectorPath>> paths;
  std::deque<std::string> order;
};

PathCache& pathCache() {
  static PathCache cache;
  return cache;
}

}  // namespace

VectorPath parseSvgPath(std::string_view data) {
  if (data.size() > kMaxPathDataLength) {
    throw PathFormatError("path data too long: " + std::to_string(data.size()) + " characters");
  }
  return Reader(data).read();
}

std::shared_ptr<const VectorPath> svgPath(std::string_view data) {
  PathCache& cache = pathCache();
  std::string key(data);
  if (auto it = cache.paths.find(key); it != cache.paths.end()) return it->second;
  auto parsed = std::make_shared<const VectorPath>(parseSvgPath(data));
  if (cache.paths.size() >= PathCache::kCapacity) {
    for (std::size_t i = 0; i < PathCache::kDrop && !cache.order.empty(); ++i) {
      cache.paths.erase(cache.order.front());
      cache.order.pop_front();
    }
  }
  cache.order.push_back(key);
  cache.paths.emplace(std::move(key), parsed);
  return parsed;
}

std::size_t svgPathCacheSize() { return pathCache().paths.size(); }

}  // namespace vendrel
