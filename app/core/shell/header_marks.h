#pragma once

#include <cstddef>
#include <optional>

#include "app/core/state/notifier.h"
#include "engine/ui/component.h"

namespace core {

// Whether the header below is covered by something drawn over it.
class HeaderCover : public engine::ui::InheritedComponent {
 public:
  HeaderCover(bool covered, engine::ui::Child child)
      : InheritedComponent(std::move(child)), covered(covered) {}
  bool updateShouldNotify(const InheritedComponent& old) const override;
  // False without a scope.
  static bool of(engine::ui::BuildContext& context);
  bool covered;
};

// The width of the header column; none on a narrow window, where it is unbounded.
class HeaderColumn : public engine::ui::InheritedComponent {
 public:
  HeaderColumn(std::optional<double> width, engine::ui::Child child)
      : InheritedComponent(std::move(child)), width(width) {}
  bool updateShouldNotify(const InheritedComponent& old) const override;
  static std::optional<double> of(engine::ui::BuildContext& context);
  std::optional<double> width;
};

// Says that the window's top bar is lit under it; it never changes.
class TopBarLights : public engine::ui::InheritedComponent {
 public:
  explicit TopBarLights(engine::ui::Child child) : InheritedComponent(std::move(child)) {}
  bool updateShouldNotify(const InheritedComponent&) const override { return false; }
  static bool in(engine::ui::BuildContext& context);
};

// A mark at the end of a page header: as wide as it may be, no height, nothing painted. The marks say,
// a frame later, whenever one comes, goes, moves up or down the window, or its cover or column changes,
// by counting `changed` up. Nothing on this desktop draws its own window strip, so nothing reads them
// yet; they are kept so pages can place them where headers end.
class HeaderEnd : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  static Observed<long long>& changed();
  static std::size_t marks();
};

// The child wrapped in `TopBarLights` when `on`.
engine::ui::Child lightsIf(bool on, engine::ui::Child child);

}  // namespace core
