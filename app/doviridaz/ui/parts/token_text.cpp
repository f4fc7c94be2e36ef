#include "app/doviridaz/ui/parts/token_text.h"

#include "app/settings/kit/page_text.h"

namespace doviridaz {

engine::ui::TextStyle tokenText(const vendrel::Tokens& tokens, double size, const std::string& weight,
                                vendrel::Color color) {
  settings::PageTextOptions options;
  options.color = color;
  options.weight = weight;
  return settings::pageText(tokens, size, options);
}

}  // namespace doviridaz
