#include "app/core/state/app_text_scale.h"

#include "engine/ui/media.h"

namespace core {

engine::ui::Child AppTextScale::build(engine::ui::BuildContext& context) const {
  if (percent == 100) return child;
  engine::ui::MediaData media = engine::ui::MediaData::of(context);
  media.textScale *= percent / 100.0;
  return std::make_shared<engine::ui::MediaScope>(media, child);
}

}  // namespace core
