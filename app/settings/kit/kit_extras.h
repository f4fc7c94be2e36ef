#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"
#include "vendrel/src/haptics/haptics.h"
#include "vendrel/src/tokens/color.h"

namespace settings {

// A boxed note: an icon, words and an optional action at the end.
class SettingsCallout : public engine::ui::StatelessComponent {
 public:
  SettingsCallout(std::string icon, std::string text, engine::ui::Child action = nullptr)
      : icon(std::move(icon)), text(std::move(text)), action(std::move(action)) {}
  std::string icon;
  std::string text;
  engine::ui::Child action;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

struct SettingsEmptyAction {
  std::string label;
  std::function<void()> onPress;
};

// The card a pane shows when it has nothing to list.
class SettingsEmpty : public engine::ui::StatelessComponent {
 public:
  SettingsEmpty(std::string icon, std::string title, std::string detail,
                std::optional<SettingsEmptyAction> action = std::nullopt)
      : icon(std::move(icon)),
        title(std::move(title)),
        detail(std::move(detail)),
        action(std::move(action)) {}
  std::string icon;
  std::string title;
  std::string detail;
  std::optional<SettingsEmptyAction> action;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// A pressable word in semibold; without onPress it cannot be pressed and is drawn subtle.
class SettingsWord : public engine::ui::StatelessComponent {
 public:
  SettingsWord(std::string label, std::function<void()> onPress)
      : label(std::move(label)), onPress(std::move(onPress)) {}
  std::string label;
  std::function<void()> onPress;
  std::optional<vendrel::Color> color;
  std::optional<double> minHeight;
  std::optional<engine::ui::EdgeInsets> padding;
  vendrel::HapticKind haptic = vendrel::HapticKind::light;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// The word at the end of a row; it cannot be pressed while busy.
engine::ui::Child rowAction(const std::string& label, std::function<void()> onPress, bool busy = false);

// What stands in the middle of a usage gauge.
struct UsageMeterWords {
  std::string figure;
  std::string caption;
};

// The shares a usage gauge draws, worked out from the amounts.
struct UsageShares {
  double used = 0;
  double extra = 0;
  std::optional<double> mark;
  bool over = false;
};
UsageShares usageShares(long long used, long long quota, long long extra);

// A ring gauge of used against allowed amounts.
class UsageMeter : public engine::ui::StatelessComponent {
 public:
  UsageMeter(long long used, long long quota, long long extra, double size, UsageMeterWords words)
      : used(used), quota(quota), extra(extra), size(size), words(std::move(words)) {}
  long long used, quota, extra;
  double size;
  UsageMeterWords words;
  std::optional<std::string> label;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// Where an anchored menu opens: below its anchor when there is at least as much room there as above.
struct MenuRoom {
  bool below = true;
  double room = 0;
  double width = 0;
  // The screen's usable box (the window less the system's insets) and the anchor's box, in window pixels.
  static MenuRoom of(engine::ui::Rect screen, engine::ui::Rect anchor);
};

// The status dot of a pane's hero block, pulsing when asked and motion is allowed.
class HeroDot : public engine::ui::StatefulComponent {
 public:
  explicit HeroDot(bool pulse) : pulse(pulse) {}
  bool pulse;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  // The dot's opacity at a beat value 0..1.
  static double opacityAt(double beat);
};

}  // namespace settings
