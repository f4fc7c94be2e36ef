#include "vendrel/src/components/vendrel_input.h"

#include <map>
#include <sstream>

#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {

FieldLook VendrelInput::lookOf(const Tokens& tokens, const FieldStatus& status) {
  FieldLook look;
  look.fill = toUi(tokens.color(status.disabled ? "vendrel-surface-sunken" : "vendrel-surface"));
  const char* border = status.focused                       ? "vendrel-focus-ring"
                       : status.hovered && !status.disabled ? "vendrel-border-strong"
                                                            : "vendrel-border";
  look.border = toUi(tokens.color(border));
  look.ring = status.focused ? toUi(tokens.color("vendrel-accent-soft")) : ui::Color{0, 0, 0, 0};
  look.ringWidth = status.focused ? 3 : 0;
  look.inset = look.underlay = look.underlayInset = ui::Color{0, 0, 0, 0};
  look.glass = false;
  return look;
}

std::optional<std::vector<std::string>> VendrelInput::autofillHintsOf(
    const std::optional<std::string>& autocomplete) {
  if (!autocomplete) return std::vector<std::string>{};
  static const std::map<std::string, std::string> kHints{{"username", "username"},
                                                         {"current-password", "password"},
                                                         {"new-password", "newPassword"},
                                                         {"email", "email"},
                                                         {"name", "name"},
                                                         {"given-name", "givenName"},
                                                         {"family-name", "familyName"},
                                                         {"nickname", "nickname"},
                                                         {"organization", "organizationName"},
                                                         {"one-time-code", "oneTimeCode"},
                                                         {"tel", "telephoneNumber"},
                                                         {"url", "url"},
                                                         {"street-address", "fullStreetAddress"},
                                                         {"postal-code", "postalCode"},
                                                         {"country-name", "countryName"}};
  std::istringstream words(*autocomplete);
  std::vector<std::string> pieces;
  for (std::string w; words >> w;)
    if (w != "on") pieces.push_back(w);
  if (pieces.empty()) return std::nullopt;
  std::vector<std::string> hints;
  for (const std::string& p : pieces) {
    if (p == "off") return std::nullopt;
    auto it = kHints.find(p);
    hints.push_back(it == kHints.end() ? p : it->second);
  }
  return hints;
}

ui::TextInputConfig VendrelInput::inputConfigOf(VendrelInputType type) {
  ui::TextInputConfig config;
  bool prose = type == VendrelInputType::text || type == VendrelInputType::search;
  config.capitalization = prose ? ui::TextCapitalization::sentences : ui::TextCapitalization::none;
  config.autocorrect = prose;
  config.suggestions = type != VendrelInputType::password;
  switch (type) {
    case VendrelInputType::text:
    case VendrelInputType::search:
      config.purpose = ui::TextInputPurpose::freeForm;
      break;
    case VendrelInputType::password:
      config.purpose = ui::TextInputPurpose::visiblePassword;
      break;
    case VendrelInputType::email:
      config.purpose = ui::TextInputPurpose::email;
      break;
    case VendrelInputType::number:
      config.purpose = ui::TextInputPurpose::number;
      break;
    case VendrelInputType::tel:
      config.purpose = ui::TextInputPurpose::phone;
      break;
    case VendrelInputType::url:
      config.purpose = ui::TextInputPurpose::url;
      break;
  }
  return config;
}

ui::Child VendrelInput::build(ui::BuildContext& context) const {
  auto field = make<VendrelFieldCore>(&VendrelInput::lookOf);
  const Tokens& tokens = VendrelTheme::of(context);
  field->size = size;
  int step = size == VendrelFieldSize::sm ? 3 : size == VendrelFieldSize::md ? 4 : 5;
  field->leadingInset = field->trailingInset = tokens.space(step);
  field->defaultValue = value.value_or("");
  field->onChanged = onChanged;
  field->controller = controller;
  field->focusNode = focusNode;
  field->placeholder = placeholder;
  field->disabled = disabled;
  field->readOnly = readOnly;
  field->autofocus = autofocus;
  field->obscureText = type == VendrelInputType::password;
  ui::TextInputConfig config = inputConfigOf(type);
  if (keyboardType) config.purpose = *keyboardType;
  if (capitalization) config.capitalization = *capitalization;
  if (autocorrect) config.autocorrect = *autocorrect;
  config.spellCheck = spellCheck;
  config.autofillHints = autofillHintsOf(autocomplete);
  field->input = config;
  field->maxLength = maxLength;
  field->inputFormatters = inputFormatters;
  field->onSubmitted = onSubmitted;
  if (onBlur) {
    auto blur = onBlur;
    field->onFocusChange = [blur](bool focused) {
      if (!focused) blur();
    };
  }
  field->semanticLabel = semanticLabel;
  return field;
}

}  // namespace vendrel
