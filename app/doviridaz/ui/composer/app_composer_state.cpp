#include "app/doviridaz/ui/composer/app_composer_state.h"

#include "app/core/words/words.h"
#include "base/log.h"

namespace doviridaz {

EmojiTableSource appEmojiTable() {
  static std::shared_ptr<const EmojiData> table;
  static bool tried = false;
  return EmojiTableSource{[] { return table; },
                          [](std::function<void()> done) {
                            if (!tried) {
                              tried = true;
                              try {
                                table = EmojiData::load(core::Words::assetFolder());
                              } catch (const std::exception& e) {
                                base::log::warning("emoji", e.what());
                              }
                            }
                            if (done) done();
                          }};
}

}  // namespace doviridaz
