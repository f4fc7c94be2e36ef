#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace settings {

// Lower case, with curly quotes made straight: the form settings words are compared in.
std::string fold(const std::string& text);

// One findable item of a settings page.
struct FoundSetting {
  std::string words;
  std::function<bool()> mounted;
  std::function<engine::ui::Rect()> rect;
  std::function<void()> light;
};

// The findable items of one settings page, in the order they registered.
class SettingsFinder {
 public:
  std::shared_ptr<FoundSetting> add(FoundSetting found);
  void remove(const std::shared_ptr<FoundSetting>& found);
  std::shared_ptr<FoundSetting> find(const std::string& words) const;
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<std::shared_ptr<FoundSetting>> items_;
};

// Marks a subtree as a settings pane: its finder, and the words a page was opened to find.
class SettingsPaneScope : public engine::ui::InheritedComponent {
 public:
  SettingsPaneScope(std::shared_ptr<SettingsFinder> finder, bool seeking, std::optional<std::string> seek,
                    engine::ui::Child child)
      : InheritedComponent(std::move(child)),
        finder(std::move(finder)),
        seeking(seeking),
        seek(std::move(seek)) {}
  // Shared, so that marks leaving the tree after the page that owned the finder can still let go of it.
  std::shared_ptr<SettingsFinder> finder;
  bool seeking;
  std::optional<std::string> seek;
  bool updateShouldNotify(const engine::ui::InheritedComponent& old) const override {
    const auto& o = static_cast<const SettingsPaneScope&>(old);
    return o.finder != finder || o.seek != seek;
  }
  static const SettingsPaneScope* maybeOf(engine::ui::BuildContext& context);
};

// Registers its child under words with the pane's finder, and lights it up when a search hit asks.
class SettingsFindableMark : public engine::ui::StatefulComponent {
 public:
  SettingsFindableMark(std::string words, engine::ui::Child child)
      : words(std::move(words)), child(std::move(child)) {}
  std::string words;
  engine::ui::Child child;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// Fades its child in and lifts it 8 pixels into place, 40 ms later for each step of its index.
class SettingsRise : public engine::ui::StatefulComponent {
 public:
  SettingsRise(int index, engine::ui::Child child) : index(index), child(std::move(child)) {}
  int index;
  engine::ui::Child child;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// The key of the lit box while a found item is lit.
inline const char* kSettingsFoundKey = "settings-found";

}  // namespace settings
