#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/message/mention.h"
#include "app/doviridaz/message/mention_person.h"
#include "app/doviridaz/message/mention_query.h"
#include "engine/ui/text_components.h"

namespace doviridaz {

// The composer's text with the mentions written into it. It follows every change of its text field and
// fits the mentions to the edit; a removal that cuts into a mention takes the whole mention.
class MentionController {
 public:
  MentionController();
  ~MentionController();
  MentionController(const MentionController&) = delete;
  MentionController& operator=(const MentionController&) = delete;

  // The field's controller, for the editable text.
  engine::ui::TextEditingController& editing() { return editing_; }
  const std::vector<Mention>& mentions() const { return mentions_; }
  // The mentions valid for the current text, in UTF-16 positions, to draw and to pass to the markup reader.
  std::vector<Mention> shown() const;
  // The "@" being typed at a collapsed caret.
  std::optional<MentionQuery> query() const;

  // Starts a mention at the caret and picks the person at once.
  void mention(const MentionPerson& person);
  // Replaces a typed query with the person's mention.
  void pick(const MentionQuery& query, const MentionPerson& person);
  // An unsent text with its mentions, caret at the end, without fitting.
  void load(const std::string& text, const std::vector<Mention>& mentions);
  void clear();

  // Hears every change of text or mentions.
  int addListener(std::function<void()> listener);
  void removeListener(int id);

 private:
  std::u16string text16() const;
  int caret16() const;
  void changed();
  void setDirect(const std::u16string& text, int caret);
  void notify();

  engine::ui::TextEditingController editing_;
  int editingListener_ = 0;
  std::vector<Mention> mentions_;
  // The value the mentions were last fitted to.
  std::u16string oldText_;
  std::optional<int> oldStart_;
  std::optional<int> oldEnd_;
  bool direct_ = false;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
};

}  // namespace doviridaz
