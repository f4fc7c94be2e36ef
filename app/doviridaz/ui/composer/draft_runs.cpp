#include "app/doviridaz/ui/composer/draft_runs.h"

namespace doviridaz {

std::vector<engine::ui::StyledRun> draftRuns(const DraftSpan& span) {
  std::vector<engine::ui::StyledRun> runs;
  for (const DraftPiece& piece : span.children) {
    if (!piece.style || piece.from >= piece.to) continue;
    const SpanStyle& s = *piece.style;
    engine::ui::TextLook look;
    look.color = s.color;
    look.weight = s.weight;
    look.italic = s.italic;
    look.lineThrough = s.lineThrough;
    look.underline = s.underline;
    // Code keeps a fixed-width face even where the bundled one is missing.
    if (s.family) look.family = *s.family + ",monospace";
    look.background = s.background;
    if (look == engine::ui::TextLook{}) continue;
    runs.push_back({piece.from, piece.to, look});
  }
  return runs;
}

}  // namespace doviridaz
