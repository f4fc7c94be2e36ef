#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/words/words.h"
#include "base/task.h"

namespace core {

// Language files of a made-up app in a folder of their own; the shared Words go back to English after.
class WordsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("core-words-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_ / "assets" / "l10n");
    write("en", R"({"@@locale": "en", "unfriend": "Stop being friends with {name}?", "archived": "Archived",
                   "pinned": "Pinned", "muted": "Muted", "blank": "Blank", "also": "Also archived",
                   "@unfriend": {"description": "asks before unfriending"}})");
    write("id",
          R"({"@@locale": "id", "unfriend": "Berhenti berteman dengan {name}?", "archived": "Diarsipkan",
                   "pinned": "Disematkan", "blank": "   ", "stray": "Tidak ada di bahasa Inggris",
                   "also": "Diarsipkan", "muted": 7})");
    write("he", R"({"archived": "בארכיון"})");
    Words::setAssetFolder(folder_);
  }
  void TearDown() override {
    base::runUntilDone(Words::instance().use("en"));
    Words::setAssetFolder({});
    std::filesystem::remove_all(folder_);
  }
  void write(const std::string& code, const std::string& text) {
    std::ofstream(folder_ / "assets" / "l10n" / ("app_" + code + ".arb")) << text;
  }
  static void use(const std::string& code) { base::runUntilDone(Words::instance().use(code)); }

  std::filesystem::path folder_;
};

}  // namespace core
