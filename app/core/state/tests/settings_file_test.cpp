#include "app/core/state/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "base/private_file.h"

namespace core {
namespace fs = std::filesystem;
namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("core-settings-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    base::ensurePrivateFolder(folder);
    path = folder / "settings.json";
  }
  void TearDown() override { fs::remove_all(folder); }

  void writeRaw(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string readRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<fs::path> asides() {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("settings.json.unreadable-"))
        out.push_back(entry.path());
    return out;
  }

  fs::path folder;
  fs::path path;
};

TEST_F(SettingsFileTest, SettingsSurviveARestartAndSecretsStayOut) {
  Sms sms;  // the phone channel: nothing answers, the file is all there is
  {
    AppState state(sms, SettingsFile::open(path));
    base::runUntilDone(state.load());
    state.setTheme("dark");
    state.keep("api_token", "tok-123");
    state.setTextPercent(130);
    base::runUntilDone(state.written());
  }
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(readRaw(path).find("tok-123"), std::string::npos);

  AppState again(sms, SettingsFile::open(path));
  base::runUntilDone(again.load());
  EXPECT_EQ(again.theme(), "dark");
  EXPECT_EQ(again.textPercent(), 130);
  EXPECT_EQ(again.choice("api_token", "none"), "none");
}

TEST_F(SettingsFileTest, UnreadableFilesAreKeptAsideAndTheStoreStartsClean) {
  const char* broken[] = {
      "{\"theme\": \"dark\", \"emo",  // cut off halfway through a write
      "[\"theme\", \"dark\"]",        // not an object
      "{\"text_scale\": 120}",        // a value that is not a text
      "",                             // empty
  };
  for (const char* text : broken) {
    writeRaw(text);
    auto file = SettingsFile::open(path);
    EXPECT_TRUE(file->read().empty()) << text;
    ASSERT_TRUE(file->setAside()) << text;
    EXPECT_EQ(readRaw(*file->setAside()), text);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(file->writable());
  }
  EXPECT_EQ(asides().size(), std::size(broken));  // none overwrote another
}

TEST_F(SettingsFileTest, SavesFoldIntoTheLatestAndAMissingFileIsEmpty) {
  path = folder / "new" / "settings.json";  // the folder is made on the first save
  auto file = SettingsFile::open(path);
  EXPECT_TRUE(file->read().empty());
  EXPECT_FALSE(file->setAside());
  SettingsMap settings;
  for (int i = 0; i < 20; ++i) {
    settings.set("n", std::to_string(i));
    file->save(settings);
  }
  base::runUntilDone(file->saved());
  EXPECT_EQ(readRaw(path), "{\"n\":\"19\"}");
  EXPECT_EQ(SettingsFile::open(path)->read().keys(), std::vector<std::string>{"n"});
}

TEST_F(SettingsFileTest, AFailedSaveIsLoggedAndTheStoreGoesOn) {
  SettingsMap settings;
  settings.set("theme", "dark");
  // A file where the folder should be makes every save fail.
  std::ofstream(folder / "taken") << "x";
  auto blocked = SettingsFile::open(folder / "taken" / "settings.json");
  blocked->save(settings);
  EXPECT_NO_THROW(base::runUntilDone(blocked->saved()));
  EXPECT_EQ(readRaw(folder / "taken"), "x");
  blocked->save(settings);  // a later save is still tried
  EXPECT_NO_THROW(base::runUntilDone(blocked->saved()));
}

}  // namespace
}  // namespace core
