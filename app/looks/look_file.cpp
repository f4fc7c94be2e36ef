#include "app/looks/look_file.h"

#include "app/looks/custom_css.h"
#include "base/json.h"
#include "base/text.h"

namespace looks {

bool jsonNestingWithin(std::string_view text, int most) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > most) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::string LookFile::write(const CustomTheme& theme, const std::string& css) {
  base::OrderedJson file = base::OrderedJson::object();
  file["zelkolook"] = 1;
  file["name"] = trimmedName(theme.name);
  file["dark"] = theme.dark;
  base::OrderedJson colours = base::OrderedJson::object();
  colours["background"] = theme.paper.hex();
  colours["surface"] = theme.surface.hex();
  colours["text"] = theme.ink.hex();
  colours["accent"] = theme.accent.hex();
  file["colours"] = colours;
  if (theme.font) file["font"] = *theme.font;
  if (!base::trimmed(css).empty()) file["css"] = cutUtf16(css, CustomCss::kMaxChars);
  return file.dump(2, ' ', false, base::OrderedJson::error_handler_t::replace);
}

std::variant<LookFile, std::string> LookFile::read(std::string_view text) {
  const std::string notLook = "That file isn't a look";
  if (text.size() > kMaxFileBytes || !jsonNestingWithin(text, kMaxNesting)) return notLook;
  auto json = base::parseJson(text);
  if (!json || !json->is_object()) return notLook;
  auto version = json->find("zelkolook");
  if (version == json->end() || !version->is_number_integer()) return notLook;
  if (version->is_number_unsigned() ? version->get<std::uint64_t>() > 1 : version->get<std::int64_t>() > 1)
    return std::string("That look was made by a newer version of the app. Update to take it in.");
  auto colours = json->find("colours");
  auto name = json->find("name");
  auto dark = json->find("dark");
  if (colours == json->end() || !colours->is_object() || name == json->end() || !name->is_string() ||
      dark == json->end() || !dark->is_boolean())
    return std::string("That look is missing its name or colours");
  Rgb parts[4];
  const char* keys[4] = {"background", "surface", "text", "accent"};
  for (int i = 0; i < 4; ++i) {
    auto value = colours->find(keys[i]);
    std::optional<Rgb> colour;
    if (value != colours->end() && value->is_string()) colour = Rgb::parseHex(value->get<std::string>());
    if (!colour) return std::string("A colour in that look isn't written as #RRGGBB");
    parts[i] = *colour;
  }
  LookFile file;
  auto font = json->find("font");
  if (font != json->end() && font->is_string() && !font->get<std::string>().empty()) {
    auto key = font->get<std::string>();
    bool known = false;
    for (const auto& row : lookFonts())
      known = known || key == row.key;
    if (known)
      file.theme.font = key;
    else
      file.notices.push_back("Its font isn't one this version has, so it is drawn in the app's own.");
  }
  std::string trimmed = trimmedName(name->get<std::string>());
  if (hasControl(trimmed)) return std::string("That look's name can't be shown");
  file.theme.name = trimmed;
  file.theme.dark = dark->get<bool>();
  file.theme.paper = parts[0];
  file.theme.surface = parts[1];
  file.theme.ink = parts[2];
  file.theme.accent = parts[3];
  if (auto problem = file.theme.problem())
    return *problem == "Give it a name" ? "That look has no name" : *problem;
  auto css = json->find("css");
  if (css != json->end() && css->is_string() && !base::trimmed(css->get<std::string>()).empty()) {
    auto text = css->get<std::string>();
    if (base::utf16Length(text) > CustomCss::kMaxChars) {
      text = cutUtf16(text, CustomCss::kMaxChars);
      file.notices.push_back("Only the first 20000 characters of its CSS are kept.");
    }
    file.css = text;
  }
  return file;
}

std::string LookFile::fileName(const CustomTheme& theme) {
  std::string kept;
  for (char c : trimmedName(theme.name))
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
        c == '-' || c == '\t' || c == '\n' || c == '\r')
      kept += c;
  std::string out;
  bool gap = false;
  for (char c : base::trimmed(kept)) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      gap = true;
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  if (out.empty()) out = "My look";
  return out + ".corvellook";
}

}  // namespace looks
