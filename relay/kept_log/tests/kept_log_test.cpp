#include "relay/kept_log/kept_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/private_file.h"
#include "relay/hub/manual_clock.h"

namespace relay {
namespace {

namespace fs = std::filesystem;

class KeptLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-keptlog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    file_ = root_ / "log.json";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string text() const { return base::textOf(base::readFileBytes(file_).value_or(base::Bytes{})); }
  void write(const std::string& content) const { std::ofstream(file_, std::ios::binary) << content; }
  static KeptLog::All allOf(std::vector<std::pair<std::string, base::Json>> entries) {
    return [entries] {
      KeptLog::Entries map;
      for (const auto& [k, v] : entries)
        map.put(k, v);
      return map;
    };
  }

  fs::path root_, file_;
  ManualClock clock_;
  ManualWorker worker_;
};

TEST_F(KeptLogTest, LinesReplayToTheNewestValues) {
  KeptLog log(file_, clock_, worker_);
  log.load();
  log.set("a", 1);
  log.set("a", 2);
  log.remove("b");
  EXPECT_TRUE(log.dirty());
  log.flush(1);
  EXPECT_FALSE(log.dirty());
  EXPECT_EQ(text(), "{\"s\":\"a\",\"x\":1}\n{\"s\":\"a\",\"x\":2}\n{\"d\":\"b\"}\n");
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  write(
      "{\"s\":\"a\",\"x\":2}\r\n\nnot "
      "json\n[1]\n{\"s\":\"n\"}\n{\"s\":\"gone\",\"x\":1}\r{\"d\":\"gone\"}\n");
  KeptLog again(file_, clock_, worker_);
  const auto map = again.load();
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(*map.find("a"), 2);
  EXPECT_TRUE(map.find("n")->is_null());
  EXPECT_EQ(again.lines(), 6);
}

TEST_F(KeptLogTest, CompactsOffTheLoopOnceTenThousandDeadLinesPile) {
  KeptLog log(file_, clock_, worker_);
  log.load();
  for (int i = 0; i < 10'001; ++i)
    log.set("k", i);
  log.flush(1);
  EXPECT_EQ(log.lines(), 10'001);
  EXPECT_EQ(worker_.waiting(), 0u);
  log.set("k", -1);
  log.flush(1);
  EXPECT_EQ(worker_.waiting(), 1u);
  EXPECT_TRUE(log.busy());
  log.set("other", true);
  log.flush(2);  // waits for the compaction
  worker_.runAll();
  clock_.runPosted();
  EXPECT_FALSE(log.busy());
  EXPECT_EQ(text(), "{\"s\":\"k\",\"x\":-1}\n{\"s\":\"other\",\"x\":true}\n");
  EXPECT_EQ(log.lines(), 2);
}

TEST_F(KeptLogTest, StopWaitsForARunningCompactionBeforeItsFinalLines) {
  KeptLog log(file_, clock_, worker_);
  log.load();
  for (int i = 0; i < 10'002; ++i)
    log.set("k", i);
  log.flush(1);
  ASSERT_TRUE(log.busy());
  log.set("pinned", 1);
  log.flushNow(allOf({{"k", 10'001}, {"pinned", 1}}), 2);
  // The compaction ran to its end before the final line went in, so nothing renames over that line later.
  const std::string atStop = text();
  EXPECT_EQ(atStop, "{\"s\":\"k\",\"x\":10001}\n{\"s\":\"pinned\",\"x\":1}\n");
  worker_.runAll();
  clock_.runPosted();
  EXPECT_EQ(text(), atStop);
  KeptLog reader(file_, clock_, worker_);
  const auto map = reader.load();
  EXPECT_EQ(map.size(), 2u);
  ASSERT_TRUE(map.find("pinned"));
}

TEST_F(KeptLogTest, AFailedAppendRewritesTheWholeMapAtTheNextFlush) {
  KeptLog log(file_, clock_, worker_);
  log.load();
  fs::create_directory(file_);  // appends fail while a folder sits in the file's place
  log.set("pinned", 1);
  ::testing::internal::CaptureStderr();
  log.flush(1, allOf({{"pinned", 1}}));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(" could not be written ("), std::string::npos);
  EXPECT_TRUE(log.dirty());
  fs::remove(file_);
  log.flush(1, allOf({{"pinned", 1}}));
  worker_.runAll();
  clock_.runPosted();
  EXPECT_EQ(text(), "{\"s\":\"pinned\",\"x\":1}\n");
}

TEST_F(KeptLogTest, OlderWholeFilesAndUnreadableFilesAreReplacedByTheMap) {
  const KeptLog::Whole whole = [](const base::Json& object) {
    std::vector<std::pair<std::string, base::Json>> out;
    for (const auto& id : object["ids"])
      out.emplace_back(id.get<std::string>(), 1);
    return out;
  };
  write("  {\"ids\":[\"x\",\"y\"]}");
  KeptLog log(file_, clock_, worker_);
  const auto map = log.load(whole);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_TRUE(log.dirty());
  log.flush(2, allOf({{"x", 1}, {"y", 1}}));
  worker_.runAll();
  clock_.runPosted();
  EXPECT_EQ(text(), "{\"s\":\"x\",\"x\":1}\n{\"s\":\"y\",\"x\":1}\n");

  KeptLog withoutConverter(file_, clock_, worker_);
  write("{\"ids\":[\"x\"]}");
  EXPECT_TRUE(withoutConverter.load().empty());
  write("{\"s\":\"one\",\"x\":1}");
  KeptLog oneLine(file_, clock_, worker_);
  EXPECT_EQ(oneLine.load(whole).size(), 1u);

  write("{\"s\":\"bad\xff\",\"x\":1}\n");
  KeptLog broken(file_, clock_, worker_);
  EXPECT_TRUE(broken.load().empty());
  EXPECT_TRUE(broken.dirty());
  broken.flushNow(allOf({{"fresh", 1}}), 1);
  EXPECT_EQ(text(), "{\"s\":\"fresh\",\"x\":1}\n");
}

}  // namespace
}  // namespace relay
