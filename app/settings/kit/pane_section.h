#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"

namespace settings {

// A titled card of rows. Its title is also the words the section is found by.
class PaneSection : public engine::ui::StatelessComponent {
 public:
  PaneSection(std::string title, engine::ui::Children rows)
      : title(std::move(title)), rows(std::move(rows)) {}
  std::string title;
  std::string intro;
  std::string note;
  engine::ui::Children rows;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// The heading of one part of a page that shows several sections.
class SettingsPartHeading : public engine::ui::StatelessComponent {
 public:
  explicit SettingsPartHeading(std::string title) : title(std::move(title)) {}
  std::string title;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// Content rebuilt whenever the listenable notifies; search calls the same builder to read it.
class PaneLive : public engine::ui::StatefulComponent {
 public:
  using Listen = std::function<int(std::function<void()>)>;
  using Unlisten = std::function<void(int)>;
  PaneLive(Listen listen, Unlisten unlisten, std::function<engine::ui::Child()> builder)
      : listen(std::move(listen)), unlisten(std::move(unlisten)), builder(std::move(builder)) {}
  Listen listen;
  Unlisten unlisten;
  std::function<engine::ui::Child()> builder;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// A pane's sections, built two more per frame so a long pane shows its first sections at once; opened to
// find an item it builds them all in the first frame.
class PaneBody : public engine::ui::StatefulComponent {
 public:
  explicit PaneBody(engine::ui::Children sections) : sections(std::move(sections)) {}
  engine::ui::Children sections;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// The place of a section in its pane body: 2 for the first, 3 for the second, none outside a body.
class NthChild : public engine::ui::InheritedComponent {
 public:
  NthChild(int n, engine::ui::Child child) : InheritedComponent(std::move(child)), n(n) {}
  int n;
  bool updateShouldNotify(const engine::ui::InheritedComponent& old) const override {
    return static_cast<const NthChild&>(old).n != n;
  }
  static std::optional<int> of(engine::ui::BuildContext& context);
};

}  // namespace settings
