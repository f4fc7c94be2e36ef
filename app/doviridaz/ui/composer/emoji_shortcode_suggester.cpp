#include "app/doviridaz/ui/composer/emoji_shortcode_suggester.h"

#include "app/doviridaz/message/emoji_choices.h"
#include "app/doviridaz/message/emoticons.h"
#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/ui/composer/suggestion_keys.h"

namespace doviridaz {

EmojiShortcodeSuggester::EmojiShortcodeSuggester(engine::ui::TextEditingController& controller,
                                                 std::function<ComposerAppState*()> appState,
                                                 EmojiTableSource table)
    : controller_(&controller), appState_(std::move(appState)), table_(std::move(table)) {
  last_ = value();
  listener_ = controller_->addListener([this] { changed(); });
}

EmojiShortcodeSuggester::~EmojiShortcodeSuggester() {
  *alive_ = false;
  controller_->removeListener(listener_);
}

EditState EmojiShortcodeSuggester::value() const {
  return {toUtf16(controller_->text()), controller_->toUtf16(controller_->base()),
          controller_->toUtf16(controller_->extent())};
}

void EmojiShortcodeSuggester::set(const EditState& value) {
  applying_ = true;
  struct Clear {
    bool* flag;
    ~Clear() { *flag = false; }
  } clear{&applying_};
  const std::string text = toUtf8(value.text);
  engine::ui::TextEditingController probe(text);
  controller_->setValue(text, probe.fromUtf16(value.base), probe.fromUtf16(value.extent));
  last_ = this->value();
}

bool EmojiShortcodeSuggester::emoticonsOn() const {
  ComposerAppState* state = appState_ ? appState_() : nullptr;
  return !state || state->flag("emoticons", true);
}

void EmojiShortcodeSuggester::changed() {
  if (applying_) return;
  const EditState previous = last_;
  last_ = value();
  const EditState now = last_;

  if (emoticonsOn()) {
    if (auto faced = Emoticons::expand(previous, now)) {
      set(*faced);
      show(std::nullopt, {});
      return;
    }
  }

  const std::optional<int> caret = now.valid() && now.collapsed() ? std::optional(now.extent) : std::nullopt;
  const auto table = table_.loaded ? table_.loaded() : nullptr;
  if (table) {
    const auto codes = EmojiShortcodes::of(table);
    if (auto closed = codes->expand(previous, now)) {
      set(*closed);
      show(std::nullopt, {});
      return;
    }
    std::optional<ShortcodeQuery> query = caret ? ShortcodeQuery::at(now.text, *caret) : std::nullopt;
    if (query != dismissed_) dismissed_.reset();
    std::vector<ShortcodeMatch> list;
    if (query && query != dismissed_) {
      ComposerAppState* state = appState_ ? appState_() : nullptr;
      const auto recent = state ? EmojiChoices(state->choices()).recent() : std::vector<std::u16string>{};
      list = codes->match(query->text, recent);
    }
    if (list.empty()) query.reset();
    show(std::move(query), std::move(list));
    return;
  }

  if (!loading_ && table_.load && caret && *caret > 0 &&
      now.text.substr(0, *caret).find(u':') != std::u16string::npos) {
    loading_ = true;
    std::weak_ptr<bool> alive = alive_;
    table_.load([this, alive] {
      if (alive.lock() && *alive.lock()) changed();
    });
  }
  show(std::nullopt, {});
}

void EmojiShortcodeSuggester::show(std::optional<ShortcodeQuery> query, std::vector<ShortcodeMatch> list) {
  const auto sameEmoji = [&] {
    if (list.size() != matches_.size()) return false;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].entry.emoji != matches_[i].entry.emoji) return false;
    return true;
  };
  if (query == query_ && sameEmoji()) return;
  const bool sameColon = query && query_ && query->start == query_->start;
  if (!(sameColon && index_ < static_cast<int>(list.size()))) index_ = 0;
  query_ = std::move(query);
  matches_ = std::move(list);
  notify();
}

void EmojiShortcodeSuggester::setIndex(int index) {
  index_ = index;
  notify();
}

std::optional<engine::ui::KeyResult> EmojiShortcodeSuggester::key(const engine::ui::KeyEvent& event) {
  if (!open()) return std::nullopt;
  return mentionKey(
      event, [this](int i) { setIndex(i); }, index_, [this] { close(); }, static_cast<int>(matches_.size()),
      [this] {
        if (index_ >= 0 && index_ < static_cast<int>(matches_.size())) pick(ShortcodeMatch(matches_[index_]));
      });
}

void EmojiShortcodeSuggester::pick(const ShortcodeMatch& match) {
  if (!query_) return;
  const EditState now = value();
  const int start = query_->start;
  const int end = start + 1 + static_cast<int>(query_->text.size());
  if (start < 0 || end > static_cast<int>(now.text.size()) || now.text[start] != u':') return;
  const std::u16string text = now.text.substr(0, start) + match.entry.emoji + now.text.substr(end);
  const int caret = start + static_cast<int>(match.entry.emoji.size());
  set({text, caret, caret});
  if (ComposerAppState* state = appState_ ? appState_() : nullptr)
    EmojiChoices(state->choices()).used(match.entry.emoji);
  show(std::nullopt, {});
}

void EmojiShortcodeSuggester::close() {
  dismissed_ = query_;
  show(std::nullopt, {});
}

void EmojiShortcodeSuggester::finishFaces() {
  if (!emoticonsOn()) return;
  const EditState now = value();
  const std::u16string done = Emoticons::finished(now.text);
  if (done == now.text) return;
  const int end = static_cast<int>(done.size());
  set({done, end, end});
}

int EmojiShortcodeSuggester::addListener(std::function<void()> listener) {
  listeners_[nextListener_] = std::move(listener);
  return nextListener_++;
}

void EmojiShortcodeSuggester::removeListener(int id) {
  listeners_.erase(id);
}

void EmojiShortcodeSuggester::notify() {
  // A listener may remove itself or others while hearing.
  const auto copy = listeners_;
  for (const auto& [id, fn] : copy)
    if (listeners_.count(id)) fn();
}

}  // namespace doviridaz
