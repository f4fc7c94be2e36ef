#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "vendrel/src/logic/command_ranking.h"

namespace vendrel {

namespace ui = engine::ui;

enum class VendrelCommandPaletteSize { sm, md, lg };

// The keyboard-first picker: a glass panel near the top of the window with a query field, ranked
// commands under their group headings and a footer hint. Its owner opens it with `open` and is asked to
// close it through onOpenChange(false); onRun follows with the chosen command's id.
class VendrelCommandPalette : public ui::StatefulComponent {
 public:
  VendrelCommandPalette(bool open, std::function<void(bool)> onOpenChange,
                        std::vector<CommandDescriptor> commands,
                        std::function<void(const std::string&)> onRun)
      : open(open),
        onOpenChange(std::move(onOpenChange)),
        commands(std::move(commands)),
        onRun(std::move(onRun)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  // The panel's widest, as a CSS length.
  static const char* widthOf(VendrelCommandPaletteSize size);
  // The palette's own texts in a language, English where it has none.
  static std::string labelIn(const std::string& languageCode);
  static std::string hintIn(const std::string& languageCode);

  bool open;
  std::function<void(bool)> onOpenChange;
  std::vector<CommandDescriptor> commands;
  std::function<void(const std::string&)> onRun;
  std::string placeholder;
  ui::Child empty;
  ui::Child hint;
  VendrelCommandPaletteSize size = VendrelCommandPaletteSize::md;
};

// The footer's key hint in the language of its place.
class VendrelCommandPaletteHint : public ui::StatelessComponent {
 public:
  ui::Child build(ui::BuildContext& context) const override;
};

// Frosted glass over the whole area: blurred by blur × opacity, saturated towards `saturate`.
class GlassBackdrop : public ui::StatelessComponent {
 public:
  GlassBackdrop(double blur, double saturate, double radius, double opacity)
      : blur(blur), saturate(saturate), radius(radius), opacity(opacity) {}
  ui::Child build(ui::BuildContext& context) const override;
  double blur, saturate, radius, opacity;
};

}  // namespace vendrel
