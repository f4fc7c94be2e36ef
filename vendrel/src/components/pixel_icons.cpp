#include "vendrel/src/components/app_icon.h"

namespace vendrel {

// Whole-unit rectangles on a 24 by 24 grid.
const std::map<std::string_view, std::string_view>& pixelIcons() {
  static const std::map<std::string_view, std::string_view> table = {
      {"arrow-down", "M13 12h6v2h-2v2h-2v2h-2v2h-2v-2H9v-2H7v-2H5v-2h6V4h2z"},
      {"arrow-up", "M13 12h6v-2h-2V8h-2V6h-2V4h-2v2H9v2H7v2H5v2h6v8h2z"},
      {"arrow-right", "M12 13v6h2v-2h2v-2h2v-2h2v-2h-2V9h-2V7h-2V5h-2v6H4v2z"},
      {"arrow-left", "M12 13v6h-2v-2H8v-2H6v-2H4v-2h2V9h2V7h2V5h2v6h8v2z"},
      {"chevron-right", "M9 5h2v2h2v2h2v2h2v2h-2v2h-2v2h-2v2H9v-2h2v-2h2v-2h2v-2h-2V9h-2V7H9z"},
      {"chevron-left", "M15 5h-2v2h-2v2H9v2H7v2h2v2h2v2h2v2h2v-2h-2v-2h-2v-2H9v-2h2V9h2V7h2z"},
      {"plus", "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z"},
      {"minus", "M5 11h14v2H5z"},
      {"check", "M4 12h2v2h2v2h2v-2h2v-2h2v-2h2V8h2V6h2v2h-2v2h-2v2h-2v2h-2v2h-2v2H8v-2H6v-2H4z"},
  };
  return table;
}

const std::set<std::string_view>& mirroredIcons() {
  static const std::set<std::string_view> names = {
      "arrow-left", "arrow-right", "chevron-left", "chevron-right", "reply",     "send",
      "undo-2",     "skip-forward", "log-out",    "panel-left",    "external-link", "square-arrow-out-up-right"};
  return names;
}

}  // namespace vendrel
