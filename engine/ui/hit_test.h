#pragma once

#include <vector>

#include "engine/ui/geometry.h"

namespace engine::ui {

class Element;

// The elements under a point, deepest first, each with the transform from window to its coordinates.
class HitTestResult {
 public:
  struct Entry {
    Element* element;
    Matrix toLocal;
  };
  HitTestResult() { stack_.emplace_back(); }
  void add(Element* e) { path.push_back({e, stack_.back()}); }
  void push(const Matrix& parentToChild) { stack_.push_back(stack_.back().then(parentToChild)); }
  void pop() { stack_.pop_back(); }
  std::vector<Entry> path;

 private:
  std::vector<Matrix> stack_;
};

}  // namespace engine::ui
