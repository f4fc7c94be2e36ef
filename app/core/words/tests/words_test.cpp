#include "app/core/words/words.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/core/words/languages.h"
#include "app/core/words/tests/words_fixture.h"
#include "app/core/words/tr.h"
#include "base/log.h"
#include "engine/ui/harness.h"

namespace core {
namespace {

namespace ui = engine::ui;

// Sets the platform locale for one test.
class LocaleEnv {
 public:
  explicit LocaleEnv(const char* locale) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      ::unsetenv(name);
    }
    ::setenv("LANG", locale, 1);
  }
  ~LocaleEnv() {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

using WordsTest = WordsFixture;

TEST(LanguagesTest, TwentyEightLanguagesAndTheRightToLeftOnes) {
  const auto& list = languages();
  ASSERT_EQ(list.size(), 28u);
  EXPECT_EQ(list.front().code, "en");
  EXPECT_EQ(list.back().code, "zh");
  EXPECT_EQ(list[25].name, "اردو");
  std::vector<std::string> rightToLeft;
  for (const Language& language : list)
    if (isRightToLeft(language.code)) rightToLeft.push_back(language.code);
  EXPECT_EQ(rightToLeft, (std::vector<std::string>{"ar", "fa", "he", "ur"}));
}

TEST(WordsParseTest, ArbKeepsTextMessagesInFileOrder) {
  auto table =
      Words::parseArb(R"({"b": "Bee", "@b": {"x": 1}, "a": "Ay", "n": 3, "l": ["x"], "@@locale": "en"})");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->keys(), (std::vector<std::string>{"b", "a"}));
  for (const char* bad : {"[]", "\"text\"", "{\"a\": ", "", "null"})
    EXPECT_FALSE(Words::parseArb(bad)) << bad;
}

TEST(WordsMeantTest, SettingValueOrTheDevicesLanguage) {
  struct Case {
    const char* value;
    const char* locale;
    const char* language;
  } cases[] = {
      {"fr", "de_DE.UTF-8", "fr"}, {"auto", "in_ID.UTF-8", "id"}, {"auto", "iw_IL", "he"},
      {"auto", "xx_XX", "en"},     {"auto", "C", "en"},           {"klingon", "pt_BR.UTF-8@euro", "pt"},
      {"", "ZH_cn", "zh"},         {"FR", "sw_KE", "sw"},
  };
  for (const Case& c : cases) {
    LocaleEnv env(c.locale);
    EXPECT_EQ(Words::meant(c.value), c.language) << c.value << " on " << c.locale;
  }
}

TEST_F(WordsTest, LanguageTableIsKeyedByTheEnglishText) {
  int told = 0;
  auto listening = Words::instance().listen([&] { ++told; });
  use("id");
  Words& words = Words::instance();
  EXPECT_EQ(words.language(), "id");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(words.say("Archived"), "Diarsipkan");
  EXPECT_EQ(words.say("Blank"), "Blank");  // a blank translation is ignored
  EXPECT_EQ(words.say("Muted"), "Muted");  // so is one that is not text
  EXPECT_EQ(words.say("Tidak ada di bahasa Inggris"), "Tidak ada di bahasa Inggris");
  EXPECT_EQ(words.say("Not in any file"), "Not in any file");
  // Two English texts share one translation: the later one wins the way back.
  EXPECT_EQ(words.englishOf("Diarsipkan"), "Also archived");
  EXPECT_EQ(words.englishOf("Disematkan"), "Pinned");
  EXPECT_EQ(words.englishOf("Pinned"), "Pinned");
  EXPECT_EQ(words.direction(), ui::TextDirection::ltr);

  use("he");
  EXPECT_EQ(words.englishOf("בארכיון"), "Archived");  // the way back follows the new table
  EXPECT_EQ(words.direction(), ui::TextDirection::rtl);
  use("en");
  EXPECT_EQ(words.say("Archived"), "Archived");
  EXPECT_EQ(words.englishOf("Diarsipkan"), "Diarsipkan");
}

TEST_F(WordsTest, LanguageThatCannotLoadLeavesEnglish) {
  std::vector<std::string> lines;
  base::log::setMinimumLevel(base::log::Level::debug);
  base::log::setSink([&](base::log::Level, std::string_view domain, std::string_view line) {
    lines.push_back(std::string(domain) + ": " + std::string(line));
  });
  use("id");
  write("de", "{\"archived\": ");
  struct Case {
    const char* code;
    const char* problem;
  } cases[] = {{"fr", "app_fr.arb is missing"},
               {"de", "app_de.arb is not a JSON object"},
               {"../../etc/passwd", "not one of the app's languages"},
               {"xx", "not one of the app's languages"}};
  for (const Case& c : cases) {
    lines.clear();
    use(c.code);
    EXPECT_EQ(Words::instance().language(), "en") << c.code;
    EXPECT_EQ(Words::instance().say("Archived"), "Archived");
    ASSERT_EQ(lines.size(), 1u) << c.code;
    EXPECT_EQ(lines[0], std::string("words: ") + c.code + " not loaded: " + c.problem);
  }
  base::log::setSink(nullptr);
  base::log::setMinimumLevel(base::log::Level::info);
}

TEST_F(WordsTest, TheLastLanguageAskedForWins) {
  Words& words = Words::instance();
  auto first = words.use("id");
  auto second = words.use("he");
  auto third = words.use("en");
  base::runUntilDone(first);
  base::runUntilDone(second);
  base::runUntilDone(third);
  EXPECT_EQ(words.language(), "en");
  EXPECT_EQ(words.say("Archived"), "Archived");
}

TEST_F(WordsTest, FollowsTheLanguageSetting) {
  Sms sms;
  sms.install(std::make_shared<MemoryCalls>());
  AppState state(sms);
  state.keep("language", "id");
  LocaleEnv env("he_IL.UTF-8");
  Words& words = Words::instance();
  base::runUntilDone(words.follow(state));
  EXPECT_EQ(words.language(), "id");

  struct Step {
    const char* setting;
    const char* language;
  } steps[] = {{"he", "he"}, {"auto", "he"}, {"nonsense", "he"}, {"en", "en"}, {"fr", "en"}};
  for (const Step& s : steps) {
    state.set("language", s.setting);
    base::runUntil([&] { return words.language() == s.language; });
    base::drain();
    EXPECT_EQ(words.language(), s.language) << s.setting;
  }
  EXPECT_EQ(state.choice("language", ""), "fr");  // a failed language leaves the setting alone

  // A change back while another language is loading wins over that load.
  state.set("language", "en");
  base::drain();
  state.set("language", "id");
  state.set("language", "en");
  base::runUntil([&] { return words.language() == "id"; }, std::chrono::milliseconds(200));
  base::drain();
  EXPECT_EQ(words.language(), "en");

  // A second follow leaves the first store behind.
  AppState other(sms);
  other.keep("language", "id");
  base::runUntilDone(words.follow(other));
  state.set("language", "he");
  base::drain();
  EXPECT_EQ(words.language(), "id");

  // Let go of, the store steers the language no more; letting go of one not followed changes nothing.
  words.unfollow(state);
  words.unfollow(other);
  other.set("language", "he");
  base::runUntil([&] { return words.language() != "id"; }, std::chrono::milliseconds(200));
  base::drain();
  EXPECT_EQ(words.language(), "id");
}

TEST_F(WordsTest, ChangingLanguageRedrawsTheWindow) {
  ui::Harness h({300, 100});
  Words::bindRoot(&h.root());
  h.pump(std::make_shared<Tr>("Archived"));
  EXPECT_TRUE(h.byText("Archived").found());
  use("id");
  h.pump();
  EXPECT_TRUE(h.byText("Diarsipkan").found());
  EXPECT_FALSE(h.byText("Archived").found());
  Words::bindRoot(nullptr);
}

}  // namespace
}  // namespace core
