#pragma once

#include <string>

#include "engine/ui/component.h"
#include "engine/ui/text.h"

namespace core {

// A text written in English and shown in the interface language, translated anew at every build.
class Tr : public engine::ui::StatelessComponent {
 public:
  explicit Tr(std::string text, engine::ui::TextStyle style = {})
      : text(std::move(text)), style(std::move(style)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  std::string text;
  engine::ui::TextStyle style;
  engine::ui::TextAlign align = engine::ui::TextAlign::start;
  int maxLines = 0;  // 0: no limit
  bool ellipsis = false;
};

}  // namespace core
