#include "app/looks/look_file.h"

#include <gtest/gtest.h>

namespace looks {
namespace {

std::string fileWith(const std::string& members) {
  return "{\"zelkolook\": 1, \"name\": \"Owl\", \"dark\": false, \"colours\": {\"background\": \"#FFFFFF\", "
         "\"surface\": \"#F2F2F2\", \"text\": \"#111111\", \"accent\": \"#008B8A\"}" +
         members + "}";
}

std::string problemOf(const std::string& text) {
  auto result = LookFile::read(text);
  return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : std::string("read");
}

TEST(LookFile, WritesAndReadsBack) {
  CustomTheme look{
      " Owl ", true, {0x14, 0x14, 0x14}, {0x22, 0x22, 0x22}, {0xEE, 0xEE, 0xEE}, {0x51, 0xFC, 0xFB}, "mono"};
  auto text = LookFile::write(look, ":root { --x: 1 }");
  EXPECT_EQ(text,
            "{\n  \"zelkolook\": 1,\n  \"name\": \"Owl\",\n  \"dark\": true,\n  \"colours\": {\n    "
            "\"background\": "
            "\"#141414\",\n    \"surface\": \"#222222\",\n    \"text\": \"#EEEEEE\",\n    \"accent\": "
            "\"#51FCFB\"\n  "
            "},\n  \"font\": \"mono\",\n  \"css\": \":root { --x: 1 }\"\n}");
  auto read = LookFile::read(text);
  ASSERT_TRUE(std::holds_alternative<LookFile>(read));
  const auto& file = std::get<LookFile>(read);
  EXPECT_EQ(file.theme.code(), look.code());
  EXPECT_EQ(file.css, ":root { --x: 1 }");
  EXPECT_TRUE(file.notices.empty());
  EXPECT_EQ(LookFile::write(look, "   ").find("css"), std::string::npos);
}

TEST(LookFile, Problems) {
  const std::pair<std::string, std::string> cases[] = {
      {"[]", "That file isn't a look"},
      {"not json", "That file isn't a look"},
      {"{\"zelkolook\": 1.0}", "That file isn't a look"},
      {"{\"zelkolook\": 1e0}", "That file isn't a look"},
      {"{\"zelkolook\": 2}", "That look was made by a newer version of the app. Update to take it in."},
      {"{\"zelkolook\": 1, \"name\": 3, \"dark\": true, \"colours\": {}}",
       "That look is missing its name or colours"},
      {"{\"zelkolook\": 1, \"name\": \"a\", \"dark\": true, \"colours\": {\"background\": \"#abc\"}}",
       "A colour in that look isn't written as #RRGGBB"},
      {std::string(40, '[') + std::string(40, ']'), "That file isn't a look"},
  };
  for (const auto& [text, sentence] : cases)
    EXPECT_EQ(problemOf(text), sentence) << text;
  EXPECT_EQ(problemOf(fileWith("")), "read");
  std::string lower = fileWith("");
  lower.replace(lower.find("#FFFFFF"), 7, "#ffffff");
  EXPECT_EQ(problemOf(lower), "read");
  for (const char* bad : {"abcdef", "#abcdefff"}) {
    std::string text = fileWith("");
    text.replace(text.find("#FFFFFF"), 7, bad);
    EXPECT_EQ(problemOf(text), "A colour in that look isn't written as #RRGGBB") << bad;
  }
  std::string zero = fileWith("");
  zero.replace(zero.find("1,"), 1, "0");
  EXPECT_EQ(problemOf(zero), "read");
}

TEST(LookFile, NamesFontsAndCss) {
  auto named = [](const std::string& name) {
    std::string text = fileWith("");
    text.replace(text.find("\"Owl\""), 5, "\"" + name + "\"");
    return text;
  };
  EXPECT_EQ(problemOf(named("   ")), "That look has no name");
  EXPECT_EQ(problemOf(named("a\\nb")), "That look's name can't be shown");
  EXPECT_EQ(problemOf(named("ab\\n")), "read");
  std::string faint = fileWith("");
  faint.replace(faint.find("#111111"), 7, "#EEEEEE");
  EXPECT_EQ(problemOf(faint), "The words can't be read on the background");

  auto comic = std::get<LookFile>(LookFile::read(fileWith(", \"font\": \"comic\"")));
  EXPECT_FALSE(comic.theme.font);
  EXPECT_EQ(comic.notices, std::vector<std::string>{
                               "Its font isn't one this version has, so it is drawn in the app's own."});
  auto empty = std::get<LookFile>(LookFile::read(fileWith(", \"font\": \"\"")));
  EXPECT_TRUE(empty.notices.empty());
  auto longCss =
      std::get<LookFile>(LookFile::read(fileWith(", \"css\": \"" + std::string(20001, 'x') + "\"")));
  EXPECT_EQ(longCss.css->size(), 20000u);
  EXPECT_EQ(longCss.notices,
            std::vector<std::string>{"Only the first 20000 characters of its CSS are kept."});
  auto blank = std::get<LookFile>(LookFile::read(fileWith(", \"css\": \"   \"")));
  EXPECT_FALSE(blank.css);
}

TEST(LookFile, FileNames) {
  CustomTheme look{"Night: Owl!", false, {}, {}, {}, {}, std::nullopt};
  EXPECT_EQ(LookFile::fileName(look), "Night Owl.corvellook");
  look.name = "***";
  EXPECT_EQ(LookFile::fileName(look), "My look.corvellook");
}

}  // namespace
}  // namespace looks
