#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/doviridaz/message/choice_store.h"
#include "app/doviridaz/message/edit_state.h"
#include "app/doviridaz/message/emoji_data.h"
#include "app/doviridaz/message/emoji_shortcodes.h"
#include "app/doviridaz/message/shortcode_query.h"
#include "engine/ui/events.h"
#include "engine/ui/text_components.h"

namespace doviridaz {

// What the suggester asks of the app: its on/off flags and the settings where recent emoji are kept. Gone
// (null) once the host's view is.
class ComposerAppState {
 public:
  virtual ~ComposerAppState() = default;
  virtual bool flag(std::string_view name, bool fallback) const = 0;
  virtual ChoiceStore& choices() = 0;
};

// The shared emoji table: `loaded` gives it once read (null before); `load` starts the read and calls back
// when it has ended, read or failed.
struct EmojiTableSource {
  std::function<std::shared_ptr<const EmojiData>()> loaded;
  std::function<void(std::function<void()>)> load;
};

// Watches a composer's draft: offers emoji for a shortcode being typed after a colon, and turns a typed
// emoticon or a closed shortcode into its emoji.
class EmojiShortcodeSuggester {
 public:
  EmojiShortcodeSuggester(engine::ui::TextEditingController& controller,
                          std::function<ComposerAppState*()> appState, EmojiTableSource table);
  ~EmojiShortcodeSuggester();
  EmojiShortcodeSuggester(const EmojiShortcodeSuggester&) = delete;
  EmojiShortcodeSuggester& operator=(const EmojiShortcodeSuggester&) = delete;

  bool open() const { return query_ && !matches_.empty(); }
  std::vector<ShortcodeMatch> found() const { return open() ? matches_ : std::vector<ShortcodeMatch>{}; }
  const std::optional<ShortcodeQuery>& query() const { return query_; }
  int index() const { return index_; }
  void setIndex(int index);

  // Handled, or nothing when the list is closed or the key is not the list's.
  std::optional<engine::ui::KeyResult> key(const engine::ui::KeyEvent& event);
  void pick(const ShortcodeMatch& match);
  // Closes the list until the typed shortcode changes.
  void close();
  // Before a send: the emoticon that ends the draft becomes its emoji.
  void finishFaces();

  int addListener(std::function<void()> listener);
  void removeListener(int id);

 private:
  void changed();
  void show(std::optional<ShortcodeQuery> query, std::vector<ShortcodeMatch> list);
  EditState value() const;
  void set(const EditState& value);
  bool emoticonsOn() const;
  void notify();

  engine::ui::TextEditingController* controller_;
  std::function<ComposerAppState*()> appState_;
  EmojiTableSource table_;
  int listener_ = 0;
  EditState last_;
  bool applying_ = false;
  bool loading_ = false;
  std::optional<ShortcodeQuery> query_;
  std::vector<ShortcodeMatch> matches_;
  int index_ = 0;
  std::optional<ShortcodeQuery> dismissed_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace doviridaz
