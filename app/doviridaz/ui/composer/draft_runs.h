#pragma once

#include <vector>

#include "app/doviridaz/ui/composer/draft_span.h"
#include "engine/ui/editable_text.h"

namespace doviridaz {

// The styled pieces of a draft as looks for the field that holds its text; plain pieces add nothing.
std::vector<engine::ui::StyledRun> draftRuns(const DraftSpan& span);

}  // namespace doviridaz
