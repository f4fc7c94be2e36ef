#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vendrel/src/components/vendrel_field_core.h"

namespace vendrel {

enum class VendrelInputType { text, search, password, email, number, tel, url };

// The plain input: a field core with the kit's look, configured for its kind of content. Uncontrolled:
// `value` is only its first text.
class VendrelInput : public ui::StatelessComponent {
 public:
  VendrelInput(VendrelFieldSize size, VendrelInputType type) : size(size), type(type) {}
  ui::Child build(ui::BuildContext& context) const override;

  // The kit's field look, for both the input and the search field.
  static FieldLook lookOf(const Tokens& tokens, const FieldStatus& status);
  // An HTML-style autocomplete text as autofill hints: none turns autofill off, empty keeps it on.
  static std::optional<std::vector<std::string>> autofillHintsOf(
      const std::optional<std::string>& autocomplete);
  // What the type asks of the input method when the caller leaves it.
  static ui::TextInputConfig inputConfigOf(VendrelInputType type);

  VendrelFieldSize size;
  VendrelInputType type;
  std::optional<std::string> value;
  std::function<void(const std::string&)> onChanged;
  ui::TextEditingController* controller = nullptr;
  ui::FocusNode* focusNode = nullptr;
  std::optional<std::string> placeholder;
  bool disabled = false, readOnly = false, autofocus = false;
  std::optional<std::string> autocomplete;
  std::optional<ui::TextCapitalization> capitalization;
  std::optional<bool> autocorrect;
  std::optional<bool> spellCheck;
  std::optional<int> maxLength;
  std::optional<ui::TextInputPurpose> keyboardType;
  std::vector<ui::TextInputFormatter> inputFormatters;
  std::function<void()> onBlur;
  std::function<void(const std::string&)> onSubmitted;
  std::optional<std::string> semanticLabel;
};

}  // namespace vendrel
