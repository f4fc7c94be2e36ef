#include "app/doviridaz/message/mention_controller.h"

#include <algorithm>

#include "app/doviridaz/message/mention_edit.h"
#include "app/doviridaz/message/utf16.h"

namespace doviridaz {

MentionController::MentionController() {
  editingListener_ = editing_.addListener([this] { changed(); });
  oldStart_ = oldEnd_ = 0;
}

MentionController::~MentionController() {
  editing_.removeListener(editingListener_);
}

std::u16string MentionController::text16() const {
  return toUtf16(editing_.text());
}

int MentionController::caret16() const {
  return editing_.toUtf16(editing_.extent());
}

std::vector<Mention> MentionController::shown() const {
  return Mention::checked(mentions_, text16());
}

std::optional<MentionQuery> MentionController::query() const {
  if (editing_.base() != editing_.extent()) {
    return std::nullopt;
  }
  return MentionQuery::at(text16(), caret16(), mentions_);
}

void MentionController::changed() {
  const auto text = text16();
  const int start = editing_.toUtf16(editing_.selectionStart());
  const int end = editing_.toUtf16(editing_.selectionEnd());
  if (!direct_ && !mentions_.empty() && text != oldText_) {
    const std::optional<int> caret = start == end ? std::optional(end) : std::nullopt;
    auto fitted = MentionEdit::of(mentions_, text, caret, oldText_, oldEnd_, oldStart_);
    mentions_ = std::move(fitted.mentions);
    if (fitted.text) {
      // The field holds the widened edit instead of the one typed.
      setDirect(*fitted.text, fitted.caret.value_or(0));
      return;
    }
  }
  oldText_ = text;
  oldStart_ = start;
  oldEnd_ = end;
  notify();
}

void MentionController::setDirect(const std::u16string& text, int caret) {
  direct_ = true;
  const auto utf8 = toUtf8(text);
  const int caretBytes = static_cast<int>(toUtf8(std::u16string_view(text).substr(0, caret)).size());
  editing_.setValue(utf8, caretBytes, caretBytes);
  direct_ = false;
}

void MentionController::mention(const MentionPerson& person) {
  auto text = text16();
  int start = editing_.toUtf16(editing_.selectionStart());
  int end = editing_.toUtf16(editing_.selectionEnd());
  if (start < 0 || end > static_cast<int>(text.size())) {
    start = end = static_cast<int>(text.size());
  }
  const bool separate = start > 0 && text[start - 1] != u' ' && text[start - 1] != u'\n';
  const std::u16string inserted = separate ? u" @" : u"@";
  std::vector<Mention> kept;
  const int shift = static_cast<int>(inserted.size()) - (end - start);
  for (const auto& mention : mentions_) {
    if (mention.start < end && mention.end() > start) {
      continue;
    }
    kept.push_back(mention.start >= end ? mention.moved(shift) : mention);
  }
  mentions_ = std::move(kept);
  text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), inserted);
  const int at = start + static_cast<int>(inserted.size()) - 1;
  setDirect(text, at + 1);
  pick(MentionQuery{at, u""}, person);
}

void MentionController::pick(const MentionQuery& query, const MentionPerson& person) {
  const auto name = MentionPerson::written(person.name);
  if (name.empty()) {
    return;
  }
  auto text = text16();
  const int from = query.start;
  const int to = query.start + 1 + static_cast<int>(query.text.size());
  if (from < 0 || static_cast<int>(text.size()) < to) {
    return;
  }
  const bool spaced = to < static_cast<int>(text.size()) && text[to] == u' ';
  const std::u16string inserted = u"@" + name + (spaced ? u"" : u" ");
  const int shift = static_cast<int>(inserted.size()) - (to - from);
  std::vector<Mention> kept;
  for (const auto& mention : mentions_) {
    if (mention.start < to && mention.end() > from) {
      continue;
    }
    kept.push_back(mention.start >= to ? mention.moved(shift) : mention);
  }
  kept.push_back(Mention{from, 1 + static_cast<int>(name.size()), person.id});
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Mention& a, const Mention& b) { return a.start < b.start; });
  text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), inserted);
  mentions_.clear();
  const int caret = from + static_cast<int>(inserted.size()) + (spaced ? 1 : 0);
  setDirect(text, caret);
  mentions_ = std::move(kept);
  notify();
}

void MentionController::load(const std::string& text, const std::vector<Mention>& mentions) {
  mentions_.clear();
  const auto end = static_cast<int>(text.size());
  editing_.setValue(text, end, end);
  mentions_ = mentions;
  notify();
}

void MentionController::clear() {
  mentions_.clear();
  editing_.setValue("", 0, 0);
}

int MentionController::addListener(std::function<void()> listener) {
  const int id = nextListener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void MentionController::removeListener(int id) {
  listeners_.erase(id);
}

void MentionController::notify() {
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listeners_.contains(id)) {
      listener();
    }
  }
}

}  // namespace doviridaz
