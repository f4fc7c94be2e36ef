#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/focus.h"
#include "engine/ui/render_component.h"
#include "engine/ui/text.h"

namespace engine::ui {

class Text : public RenderComponent {
 public:
  Text(std::string text, TextStyle style = {}) : text(std::move(text)), style(std::move(style)) {}
  std::string text;
  TextStyle style;
  Paragraph::Options options;
  Size layout(RenderElement& self, const Constraints& c) const override;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
  double baseline(const RenderElement& self) const override;
  std::unique_ptr<RenderData> createData() const override;
  // The laid-out paragraph of an element of this component.
  static const Paragraph* paragraphOf(Element& e);
};

// What a field tells the window's input method about its text: what is typed there and how, so an
// on-screen keyboard or an input method can offer the right layout, casing and corrections.
enum class TextInputPurpose { freeForm, number, phone, url, email, name, password, visiblePassword };
enum class TextCapitalization { none, characters, words, sentences };
struct TextInputConfig {
  TextInputPurpose purpose = TextInputPurpose::freeForm;
  TextCapitalization capitalization = TextCapitalization::none;
  bool autocorrect = true;
  bool suggestions = true;
  std::optional<bool> spellCheck;  // none: the platform's default
  bool obscured = false;
  // Empty with autofill on: autofill without hints. None: autofill off.
  std::optional<std::vector<std::string>> autofillHints = std::vector<std::string>{};
  bool operator==(const TextInputConfig&) const = default;
};

// Where composed text goes: the window's input method talks to the focused text field through this.
class TextInputClient {
 public:
  virtual ~TextInputClient() = default;
  virtual TextInputConfig inputConfig() const { return {}; }
  virtual void commitText(const std::string& text) = 0;
  virtual void setPreedit(const std::string& text, int cursor) = 0;
  virtual void deleteSurrounding(int offsetChars, int countChars) = 0;
  virtual std::string surroundingText(int& cursorByte) const = 0;
};

// The text of a field and its selection, as byte offsets into UTF-8 at character boundaries.
class TextEditingController {
 public:
  explicit TextEditingController(std::string text = {}) : text_(std::move(text)), base_(text_.size()), extent_(text_.size()) {}
  const std::string& text() const { return text_; }
  int selectionStart() const { return std::min(base_, extent_); }
  int selectionEnd() const { return std::max(base_, extent_); }
  int cursor() const { return extent_; }
  // Where a selection began and where it moves (the caret); base may come after extent.
  int base() const { return base_; }
  int extent() const { return extent_; }
  // Byte offsets to and from the UTF-16 units other toolkits and peers count in; a unit inside a
  // character snaps back to the character's start.
  int toUtf16(int byteIndex) const;
  int fromUtf16(int unitIndex) const;
  void setText(std::string text);
  // Text and selection at once, with one notification.
  void setValue(std::string text, int base, int extent);
  void select(int base, int extent);
  void replaceSelection(const std::string& with);
  int addListener(std::function<void()> fn);
  void removeListener(int id);
  std::weak_ptr<int> life() const { return life_; }

 private:
  void notify();
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::string text_;
  int base_, extent_;
  std::map<int, std::function<void()>> listeners_;
  int next_ = 1;
};

}  // namespace engine::ui
