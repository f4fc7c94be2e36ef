#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/editable_text.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/field_look.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

enum class VendrelFieldSize { sm, md, lg };

// A field as its overlay sees it: the current text, and setting it as the field itself would.
class VendrelFieldHandle {
 public:
  virtual ~VendrelFieldHandle() = default;
  virtual std::string text() const = 0;
  virtual void setValue(const std::string& text) = 0;
};

// A child pinned over a field's full height, from its start or end edge (reading direction aware).
class FieldSlot : public ui::StatelessComponent {
 public:
  FieldSlot(std::optional<double> start, std::optional<double> end, bool passThrough, ui::Child child)
      : start(start), end(end), passThrough(passThrough), child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override;
  std::optional<double> start, end;
  bool passThrough;
  ui::Child child;
};

// The single-line field under every text input of the kit: editing, hover and focus, a look per status
// that it animates between, selection handles and toolbar, and controlled or uncontrolled text.
class VendrelFieldCore : public ui::StatefulComponent {
 public:
  using Look = std::function<FieldLook(const Tokens&, const FieldStatus&)>;
  using Overlay = std::function<ui::Children(ui::BuildContext&, VendrelFieldHandle&)>;
  explicit VendrelFieldCore(Look look) : look(std::move(look)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  static double heightOf(const Tokens& tokens, VendrelFieldSize size);
  static double fontSizeOf(const Tokens& tokens, VendrelFieldSize size);

  VendrelFieldSize size = VendrelFieldSize::md;
  double leadingInset = 0, trailingInset = 0;
  Look look;
  Overlay overlay;
  std::optional<std::string> value;  // set: controlled
  std::string defaultValue;
  std::function<void(const std::string&)> onChanged;
  ui::TextEditingController* controller = nullptr;
  ui::FocusNode* focusNode = nullptr;
  std::optional<std::string> placeholder;
  bool disabled = false;
  bool readOnly = false;
  bool autofocus = false;
  bool obscureText = false;
  // Purpose, casing, correction, suggestions, spell checking and autofill hints for the input method.
  ui::TextInputConfig input;
  std::optional<int> maxLength;
  std::vector<ui::TextInputFormatter> inputFormatters;
  std::function<void(const std::string&)> onSubmitted;
  std::function<void()> onEditingComplete;
  std::function<ui::KeyResult(const ui::KeyEvent&)> onKeyEvent;
  std::function<void(bool)> onFocusChange;
  std::optional<std::string> semanticLabel;
  std::optional<bool> semanticExpanded;
  std::vector<std::string> semanticControls;
};

}  // namespace vendrel
