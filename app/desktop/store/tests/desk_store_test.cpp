#include "app/desktop/store/desk_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/desktop/platform/memory_secret_store.h"
#include "app/desktop/store/private_files.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

base::Json readJson(const fs::path& file) {
  return base::Json::parse(readAll(file));
}

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777;
}

class DeskStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("desk-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    base::Clock::setCurrent(&clock_);
  }
  void TearDown() override {
    base::Clock::setCurrent(nullptr);
    fs::remove_all(folder_);
  }

  PairedPhone phone(bool withLink) {
    PairedPhone p;
    p.id = "phone-1";
    p.name = "Ana's phone";
    p.key = base::Bytes{1, 2, 3, 4};
    if (withLink) p.link = base::Bytes{9, 8, 7};
    p.mode = "relay";
    p.relay = "wss://relay.example";
    p.sinceMs = 1'700'000'123'456;
    p.host = "192.168.1.5";
    p.port = 4100;
    return p;
  }

  fs::path folder_;
  base::FakeClock clock_;
  MemorySecretStore secrets_;
};

TEST_F(DeskStoreTest, KeysGoToTheSecretStoreAndTheFileIsOwnerOnly) {
  DeskStore store(folder_, secrets_, clock_);
  base::runUntilDone(store.save(phone(true)));
  const base::Json file = readJson(folder_ / "pairing.json");
  EXPECT_FALSE(file.contains("key"));
  EXPECT_FALSE(file.contains("link"));
  EXPECT_EQ(file["linked"], true);
  EXPECT_EQ(file["since"], 1'700'000'123'456);
  EXPECT_EQ(secrets_.entries().at("pairing-key"), base::toBase64(base::Bytes{1, 2, 3, 4}));
  EXPECT_EQ(modeOf(folder_), 0700u);
  EXPECT_EQ(modeOf(folder_ / "pairing.json"), 0600u);

  const auto loaded = base::runUntilDone(store.load());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->key, (base::Bytes{1, 2, 3, 4}));
  EXPECT_EQ(loaded->link, (base::Bytes{9, 8, 7}));
  EXPECT_EQ(loaded->host, "192.168.1.5");
  EXPECT_EQ(loaded->port, 4100);
  EXPECT_EQ(loaded->mode, "relay");
}

TEST_F(DeskStoreTest, ARefusingSecretStoreLeavesTheKeysInTheFile) {
  secrets_.refuse(true);
  DeskStore store(folder_, secrets_, clock_);
  for (bool withLink : {true, false}) {
    base::runUntilDone(store.save(phone(withLink)));
    const base::Json file = readJson(folder_ / "pairing.json");
    EXPECT_EQ(file["key"], base::toBase64(base::Bytes{1, 2, 3, 4}));
    EXPECT_FALSE(file.contains("linked"));
    EXPECT_EQ(file.contains("link"), withLink);
    const auto loaded = base::runUntilDone(store.load());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->link.has_value(), withLink);
  }
}

TEST_F(DeskStoreTest, ALostLinkKeyLoadsThePhoneWithoutOne) {
  DeskStore store(folder_, secrets_, clock_);
  base::runUntilDone(store.save(phone(true)));
  base::runUntilDone(secrets_.remove("pairing-link"));
  const auto loaded = base::runUntilDone(store.load());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->link);
}

TEST_F(DeskStoreTest, LoadReadsDefaultsAndRefusesWhatItCannotUse) {
  struct Case {
    const char* text;
    bool loads;
  };
  const Case cases[] = {
      {R"({"id":"p","key":"AQID"})", true},
      {R"({"id":"p","key":"AQID","since":12.9,"port":80.7,"host":null})", true},
      {R"({"id":"p","key":"AQID","link":""})", true},
      {R"({"id":"p"})", false},                      // no key anywhere
      {R"({"id":"p","key":"not base64!"})", false},  // bad Base64
      {R"({"id":"p","key":"AQID","link":"%%"})", false},
      {R"({"key":"AQID"})", false},  // no id
      {R"({"id":7,"key":"AQID"})", false},
      {R"([1,2])", false},
      {R"({"id":"p","key":)", false},
  };
  DeskStore store(folder_, secrets_, clock_);
  fs::create_directories(folder_);
  for (const Case& c : cases) {
    std::ofstream(folder_ / "pairing.json") << c.text;
    const auto loaded = base::runUntilDone(store.load());
    EXPECT_EQ(loaded.has_value(), c.loads) << c.text;
    if (loaded) {
      EXPECT_EQ(loaded->name, "Your phone");
      EXPECT_EQ(loaded->mode, "both");
      EXPECT_EQ(loaded->relay, "");
      EXPECT_FALSE(loaded->link);
      EXPECT_FALSE(loaded->host);
    }
  }
  const auto truncated = [&] {
    std::ofstream(folder_ / "pairing.json") << R"({"id":"p","key":"AQID","since":12.9,"port":80.7})";
    return base::runUntilDone(store.load());
  }();
  EXPECT_EQ(truncated->sinceMs, 12);
  EXPECT_EQ(truncated->port, 80);
  fs::remove(folder_ / "pairing.json");
  EXPECT_FALSE(base::runUntilDone(store.load()));
}

TEST_F(DeskStoreTest, ClearForgetsKeysAndFile) {
  DeskStore store(folder_, secrets_, clock_);
  base::runUntilDone(store.save(phone(true)));
  base::runUntilDone(store.clear());
  EXPECT_TRUE(secrets_.entries().empty());
  EXPECT_FALSE(fs::exists(folder_ / "pairing.json"));
  base::runUntilDone(store.clear());
}

TEST_F(DeskStoreTest, PrefsWrittenWithinTheDelayMakeOneWriteOfTheLastMap) {
  DeskStore store(folder_, secrets_, clock_);
  auto first = store.savePrefs({{"peer", "a:1"}});
  clock_.advance(base::Millis(50));
  auto second = store.savePrefs({{"peer", "b:2"}});
  clock_.advance(base::Millis(50));
  auto third = store.savePrefs({{"peer", "c:3"}, {"enter_sends", "1"}});
  // Reads in between answer the waiting map.
  EXPECT_EQ(base::runUntilDone(store.prefs()).at("peer"), "c:3");
  clock_.advance(base::Millis(99));
  base::drain();
  EXPECT_FALSE(fs::exists(folder_ / "prefs.json"));
  clock_.advance(base::Millis(1));
  base::runUntilDone(first);
  EXPECT_TRUE(second.isDone() || base::runUntil([&] { return second.isDone(); }));
  base::runUntilDone(third);
  EXPECT_EQ(readJson(folder_ / "prefs.json"), (base::Json{{"peer", "c:3"}, {"enter_sends", "1"}}));
  EXPECT_EQ(base::runUntilDone(store.prefs()).size(), 2u);
}

TEST_F(DeskStoreTest, PrefsReadEveryValueAsTextAndAnyErrorAsEmpty) {
  DeskStore store(folder_, secrets_, clock_);
  fs::create_directories(folder_);
  std::ofstream(folder_ / "prefs.json") << R"({"a":"x","b":3,"c":true,"d":null})";
  const Prefs prefs = base::runUntilDone(store.prefs());
  EXPECT_EQ(prefs, (Prefs{{"a", "x"}, {"b", "3"}, {"c", "true"}, {"d", "null"}}));
  std::ofstream(folder_ / "prefs.json") << "not json";
  EXPECT_TRUE(base::runUntilDone(store.prefs()).empty());
  fs::remove(folder_ / "prefs.json");
  EXPECT_TRUE(base::runUntilDone(store.prefs()).empty());
}

TEST_F(DeskStoreTest, SetPrefKeepsKeysOthersWrote) {
  DeskStore store(folder_, secrets_, clock_);
  store.savePrefs({{"peer", "a:1"}, {"relay", "r"}});
  auto written = store.setPref("account_offered", "1");
  clock_.advance(base::Millis(200));
  base::runUntilDone(written);
  EXPECT_EQ(readJson(folder_ / "prefs.json").size(), 3u);
  auto later = store.setPref("mode", "relay");  // over the file's map now
  EXPECT_EQ(base::runUntilDone(store.prefs()).size(), 4u);
  clock_.advance(base::Millis(200));
  base::runUntilDone(later);
  EXPECT_EQ(readJson(folder_ / "prefs.json").size(), 4u);
}

TEST_F(DeskStoreTest, AFailedWriteDoesNotStopTheNextOne) {
  DeskStore store(folder_, secrets_, clock_);
  fs::create_directories(folder_ / "blocked.json");  // a folder where the file should go
  auto failing = store.write("blocked.json", base::Json{{"a", 1}});
  auto next = store.write("fine.json", base::Json{{"b", 2}});
  EXPECT_THROW(base::runUntilDone(failing), std::exception);
  base::runUntilDone(next);
  EXPECT_EQ(readJson(folder_ / "fine.json")["b"], 2);
}

TEST_F(DeskStoreTest, AFolderThatIsALinkIsNeverWrittenThrough) {
  const fs::path real = folder_.string() + "-real";
  fs::create_directories(real);
  fs::create_directories(folder_.parent_path());
  fs::create_directory_symlink(real, folder_);
  DeskStore store(folder_, secrets_, clock_);
  EXPECT_THROW(base::runUntilDone(store.write("prefs.json", base::Json::object())), std::exception);
  EXPECT_FALSE(fs::exists(real / "prefs.json"));
  fs::remove(folder_);
  fs::remove_all(real);
}

TEST(DeskStoreFolder, DataFolderComesFromTheEnvironmentNeverFromTemp) {
  struct Case {
    const char* deskDir;
    const char* dataHome;
    const char* home;
    std::string expected;
  };
  const std::string own = [] {
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    return DeskStore::defaultDir().string();
  }();
  const Case cases[] = {
      {"/x/desk", "/d", "/h", "/x/desk"},
      {"", "/d", "/h", "/d/zelko-doviridaz"},
      {nullptr, "relative", "/h", "/h/.local/share/zelko-doviridaz"},
      {nullptr, nullptr, "/h", "/h/.local/share/zelko-doviridaz"},
      {nullptr, nullptr, nullptr, own},
  };
  const auto put = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    put("ZELKO_DESK_DIR", c.deskDir);
    put("XDG_DATA_HOME", c.dataHome);
    put("HOME", c.home);
    EXPECT_EQ(DeskStore::dataDir().string(), c.expected);
  }
  EXPECT_EQ(own.rfind(fs::temp_directory_path().string(), 0), std::string::npos);
  ::unsetenv("ZELKO_DESK_DIR");
  ::unsetenv("XDG_DATA_HOME");
  if (!savedHome.empty()) ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(PrivateFilesTest, WriteSyncReplacesWholeAndOwnerOnly) {
  const fs::path file = fs::temp_directory_path() / ("private-files-" + std::to_string(::getpid()));
  PrivateFiles::writeSync(file, "first");
  PrivateFiles::writeSync(file, "second");
  EXPECT_EQ(readAll(file), "second");
  EXPECT_EQ(modeOf(file), 0600u);
  fs::remove(file);
}

}  // namespace
}  // namespace desktop
