#include "app/core/shell/person_face.h"

#include "app/core/shell/initials.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/when_texts.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace core {

namespace ui = engine::ui;

ui::Child PersonFace::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  const std::string hue = when::hueFor(person.address);
  const vendrel::Color hueColor =
      ink.tokens->colorOf("var(--app-hue-" + hue + ", var(--vendrel-accent-solid))");
  const ui::Color strong{hueColor.r, hueColor.g, hueColor.b, hueColor.a};
  ui::BoxDecoration wash;
  wash.fill = strong.withAlpha(0.18);
  wash.radius = ui::Radius::all(square ? size * 0.2 : size / 2);
  const std::string letters = initials(person.name.value_or(""));
  ui::Child mark;
  if (!letters.empty()) {
    ui::TextStyle style = ink.text("md", strong, "semibold");
    style.size = 0.38 * size;
    mark = std::make_shared<ui::Text>(letters, style);
  } else {
    auto icon = std::make_shared<vendrel::AppIcon>(iconNamed("user-round"), 0.5 * size);
    icon->color = hueColor;
    icon->filled = true;
    mark = icon;
  }
  auto face = std::make_shared<ui::SizedBox>(
      size, size, std::make_shared<ui::DecoratedBox>(wash, std::make_shared<ui::Center>(mark)));
  return std::make_shared<vendrel::VendrelScope>(vendrel::Classes{}, vendrel::Attrs{{"hue", hue}},
                                                 std::make_shared<ui::ExcludeSemantics>(face));
}

}  // namespace core
