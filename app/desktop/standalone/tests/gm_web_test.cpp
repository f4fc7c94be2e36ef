#include "app/desktop/standalone/gm_web.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace desktop {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string failureOf(const base::Task<base::Json>& task) {
  try {
    base::runUntilDone(task);
  } catch (const GmWebError& failure) {
    return failure.what();
  }
  return "";
}

class GmWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("gmweb-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::unsetenv("FAKE_GM_MODE");
  }
  void TearDown() override {
    web_.reset();
    // Work of the helper that waits on this clock ends now, as the owner is gone, rather than never.
    clock_.advance(std::chrono::minutes(10));
    base::drain();
    // A helper just told to end may still be writing its last request into the folder.
    std::error_code busy;
    base::runUntil([&] { return fs::remove_all(folder_, busy) != static_cast<std::uintmax_t>(-1) && !busy; },
                   std::chrono::seconds(5));
    ::unsetenv("FAKE_GM_MODE");
  }

  GmWeb& start(const std::string& mode = "") {
    if (!mode.empty()) ::setenv("FAKE_GM_MODE", mode.c_str(), 1);
    web_ = std::make_unique<GmWeb>(clock_);
    subscription_ =
        web_->changes().listen([this](const std::int64_t& change) { changes_.push_back(change); });
    web_->startWith(fs::path(FAKE_GMSIDECAR), folder_);
    return *web_;
  }
  std::size_t starts() const { return linesOf(folder_ / "started").size(); }
  bool waitForStarts(std::size_t count) {
    return base::runUntil([&] { return starts() >= count; }, std::chrono::seconds(5));
  }
  // The helper said "ready" and the refresh it caused has asked for the status.
  bool waitForRequests(std::size_t count) {
    return base::runUntil([&] { return linesOf(folder_ / "requests").size() >= count; },
                          std::chrono::seconds(5));
  }

  fs::path folder_;
  base::FakeClock clock_;
  std::unique_ptr<GmWeb> web_;
  base::Subscription subscription_;
  std::vector<std::int64_t> changes_;
};

TEST(GmWebFind, OnlyTheVariableOrBesideTheProgram) {
  const fs::path root = fs::temp_directory_path() / ("gmfind-" + std::to_string(::getpid()));
  fs::create_directories(root / "bin");
  fs::create_directories(root / "Helpers");
  const auto env = [](std::optional<std::string> value) { return [value](const char*) { return value; }; };
  EXPECT_FALSE(GmWeb::find(env(std::nullopt), root / "bin"));
  std::ofstream(root / "Helpers" / "gmsidecar") << "x";
  for (const auto& value : {std::optional<std::string>(), std::optional<std::string>(""),
                            std::optional<std::string>((root / "missing").string())})
    EXPECT_EQ(GmWeb::find(env(value), root / "bin"), root / "bin" / ".." / "Helpers" / "gmsidecar");
  std::ofstream(root / "chosen") << "x";
  EXPECT_EQ(GmWeb::find(env((root / "chosen").string()), root / "bin"), root / "chosen");
  // A helper in the working folder is never run.
  const fs::path saved = fs::current_path();
  fs::create_directories(root / "work" / "build" / "gmsidecar" / "mac");
  std::ofstream(root / "work" / "build" / "gmsidecar" / "mac" / "gmsidecar") << "x";
  fs::current_path(root / "work");
  EXPECT_FALSE(GmWeb::find(env(std::nullopt), root / "elsewhere"));
  fs::current_path(saved);
  fs::remove_all(root);
}

TEST_F(GmWebTest, WithoutAHelperNothingStartsAndRequestsSaySo) {
  GmWeb web(clock_);
  web.startWith(std::nullopt, folder_);
  EXPECT_FALSE(web.hasProgram());
  EXPECT_EQ(failureOf(web.ask("status")), "This copy has no Google Messages helper");
  GmWeb broken(clock_);
  broken.startWith(folder_ / "not-there", folder_);
  EXPECT_EQ(broken.problem().value_or("").rfind("The Google Messages helper could not start (", 0), 0u);
  EXPECT_EQ(failureOf(broken.ask("status")), "The Google Messages helper is not running");
}

TEST_F(GmWebTest, RequestsAreLinesAndAnswersAreMatchedByNumber) {
  GmWeb& web = start();
  ASSERT_TRUE(waitForRequests(1));  // ready -> status
  const base::Json echoed = base::runUntilDone(web.ask("echo", {{"conv", "c1"}, {"count", 5}}));
  EXPECT_EQ(echoed["op"], "echo");
  EXPECT_EQ(linesOf(folder_ / "requests").back(), R"({"id":2,"op":"echo","conv":"c1","count":5})");
  EXPECT_EQ(failureOf(web.ask("fail")), "boom");
  EXPECT_EQ(failureOf(web.ask("number")), "Google Messages gave an answer this app cannot read");
  EXPECT_EQ(base::runUntilDone(web.ask("fraction"))["fraction"], true);
  // Stray answers, plain text, other shapes and broken UTF-8 change nothing.
  EXPECT_EQ(base::runUntilDone(web.ask("junk"))["after"], "junk");
  EXPECT_FALSE(web.problem());
  // Several at once, answered in any order.
  auto first = web.ask("echo", {{"n", 1}});
  auto second = web.ask("echo", {{"n", 2}});
  EXPECT_EQ(base::runUntilDone(second)["n"], 2);
  EXPECT_EQ(base::runUntilDone(first)["n"], 1);
}

TEST_F(GmWebTest, AnUnansweredRequestGivesUpAfterSeventySeconds) {
  GmWeb& web = start();
  ASSERT_TRUE(waitForRequests(1));
  auto waiting = web.ask("never");
  clock_.advance(GmWeb::kAnswerLimit);
  EXPECT_EQ(failureOf(waiting), "Google Messages did not answer");
}

TEST_F(GmWebTest, AnEndedHelperFailsWhatIsInFlightAndComesBackWithGrowingPauses) {
  GmWeb& web = start();
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_EQ(failureOf(web.ask("exit")), "The Google Messages helper stopped");
  EXPECT_FALSE(web.connected());
  clock_.advance(base::Millis(999));
  base::drain();
  EXPECT_EQ(starts(), 1u);
  clock_.advance(base::Millis(1));
  ASSERT_TRUE(waitForStarts(2));
  // Its "ready" resets the pause.
  ASSERT_TRUE(base::runUntil([&] { return web.restarts() == 0; }));
}

TEST_F(GmWebTest, RestartsWithoutReadyWaitOneTwoFourEightSeconds) {
  start("exit-at-once");
  ASSERT_TRUE(waitForStarts(1));
  std::size_t expected = 1;
  for (int seconds : {1, 2, 4, 8}) {
    ASSERT_TRUE(base::runUntil([&] { return web_->restarts() == static_cast<int>(expected); }));
    clock_.advance(std::chrono::seconds(seconds) - base::Millis(1));
    base::drain();
    EXPECT_EQ(starts(), expected) << seconds;
    clock_.advance(base::Millis(1));
    ++expected;
    ASSERT_TRUE(waitForStarts(expected)) << seconds;
  }
}

TEST_F(GmWebTest, EventsMoveTheLinkState) {
  GmWeb& web = start("paired");
  ASSERT_TRUE(base::runUntil([&] { return web.conversations().size() == 2; }));
  // Let the list's own change arrive before counting the events' ones.
  base::runUntil([] { return false; }, base::Millis(50));
  EXPECT_EQ(web.phone(), "Pixel");
  EXPECT_EQ(web.conversations().keys(), (std::vector<std::string>{"c1", "2"}));
  changes_.clear();
  const base::Json lines = base::Json::array({
      {{"ev", "conversation"}, {"data", {{"id", "c1"}, {"name", "Ana B"}}}},
      {{"ev", "message"}, {"data", {{"conv", "c1"}, {"id", 7}}}},
      {{"ev", "qr"}, {"url", "https://qr"}},
      {{"ev", "phone"}, {"responding", false}},
      {{"ev", "inactive"}},
  });
  base::runUntilDone(web.ask("events", {{"lines", lines}}));
  EXPECT_EQ(web.conversations().keys(), (std::vector<std::string>{"c1", "2"}));
  EXPECT_EQ((*web.conversations().find("c1"))["name"], "Ana B");
  ASSERT_TRUE(base::runUntil([&] { return changes_.size() >= 4; }));
  EXPECT_EQ(changes_, (std::vector<std::int64_t>{-1, web.threadOf("c1"), -1, -1}));
  EXPECT_EQ(web.qr(), "https://qr");
  EXPECT_EQ(web.problem(), "Your phone isn't answering Google Messages");
  EXPECT_TRUE(web.inactive());

  base::runUntilDone(
      web.ask("events", {{"lines", base::Json::array({{{"ev", "unpaired"}, {"why", "Signed out"}}})}}));
  EXPECT_FALSE(web.paired());
  EXPECT_TRUE(web.conversations().empty());
  EXPECT_EQ(web.problem(), "Signed out");
}

TEST_F(GmWebTest, AFailedListKeepsThePreviousConversations) {
  GmWeb& web = start("paired no-list");
  ASSERT_TRUE(waitForRequests(2));
  base::runUntilDone(web.refresh());
  EXPECT_TRUE(web.paired());
  EXPECT_TRUE(web.conversations().empty());
}

TEST_F(GmWebTest, PairingAndUnpairing) {
  GmWeb& web = start();
  ASSERT_TRUE(waitForRequests(1));
  base::runUntilDone(web.pair());
  ASSERT_TRUE(base::runUntil([&] { return web.paired() && web.conversations().size() == 2; }));
  EXPECT_FALSE(web.qr());
  base::runUntilDone(web.unpair());
  EXPECT_FALSE(web.paired());
  EXPECT_TRUE(web.conversations().empty());
  auto google = web.pairGoogle({{"SID", "x"}});
  EXPECT_EQ(base::runUntilDone(google), "unknown op pair_google");
}

TEST_F(GmWebTest, StoppingTheAppEndsTheHelper) {
  GmWeb& web = start();
  ASSERT_TRUE(waitForStarts(1));
  const pid_t pid = std::stoi(linesOf(folder_ / "started").at(0));
  web.stop();
  // Ended once it is gone or a zombie waiting for GLib's child watch to reap it.
  const auto ended = [pid] {
    if (::kill(pid, 0) != 0) return true;
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!status) return true;
    char state = 0;
    const bool read = std::fscanf(status, "%*d %*s %c", &state) == 1;
    std::fclose(status);
    return !read || state == 'Z';
  };
  EXPECT_TRUE(base::runUntil(ended));
  clock_.advance(std::chrono::seconds(120));
  base::drain();
  EXPECT_EQ(starts(), 1u);
}

TEST(GmWebThreads, NumbersFollowTheHashOfUtf16Units) {
  GmWeb web;
  const std::int64_t thread = web.threadOf("c1");
  EXPECT_EQ(web.threadOf("c1"), thread);
  EXPECT_LE(thread, -2'000'000'000);
  EXPECT_EQ(web.convOf(thread), "c1");
  // One UTF-16 unit for "é", not its two UTF-8 bytes.
  EXPECT_EQ(GmWeb::hash("\u00e9"), ((0x811C9DC5u ^ 0xE9u) * 16777619u) & 0x3FFFFFFFu);
  // A character beyond the basic plane is two units.
  std::uint32_t pair = 0x811C9DC5u;
  for (std::uint32_t unit : {0xD83Du, 0xDE00u})
    pair = (pair ^ unit) * 16777619u;
  EXPECT_EQ(GmWeb::hash("\U0001F600"), pair & 0x3FFFFFFFu);
}

}  // namespace
}  // namespace desktop
