#include "app/core/words/tr.h"

#include <memory>

#include "app/core/words/translated.h"
#include "engine/ui/text_components.h"

namespace core {

engine::ui::Child Tr::build(engine::ui::BuildContext&) const {
  auto shown = std::make_shared<engine::ui::Text>(t(text), style);
  shown->options.align = align;
  shown->options.maxLines = maxLines;
  shown->options.ellipsis = ellipsis;
  return shown;
}

}  // namespace core
