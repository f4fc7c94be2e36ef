#include "relay/held_store/held_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/private_file.h"
#include "relay/hub/manual_clock.h"

namespace relay {
namespace {

namespace fs = std::filesystem;

class HeldStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-held-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    folder_ = root_ / "held";
  }
  void TearDown() override { fs::remove_all(root_); }

  static mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return st.st_mode & 0777;
  }
  std::vector<std::string> segments() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.path().filename().string().rfind("seg-", 0) == 0) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Lets every wait for the disk finish, with what it hands back to the loop.
  void finishDiskWork() {
    while (worker_.waiting() > 0) {
      worker_.runAll();
      clock_.runPosted();
    }
  }

  fs::path root_, folder_;
  ManualClock clock_;
  ManualWorker worker_;
};

TEST_F(HeldStoreTest, RecordsComeBackAfterARestartWithEveryField) {
  const std::string to(32, 'a'), room = "ro:" + std::string(32, 'b'), hash(64, 'c');
  std::uint64_t dropped = 0;
  {
    HeldStore store(folder_, clock_, worker_);
    EXPECT_TRUE(store.load().empty());
    EXPECT_EQ(store.addMail(to, 1'234'567, std::string("desk"), base::Bytes{1, 2, 3}), 1u);
    EXPECT_EQ(store.addKept(room, hash, -5, base::Bytes{2, 9}), 2u);
    dropped = store.addMail(to, 7, std::nullopt, base::Bytes{8});
    EXPECT_EQ(store.addMail(to, 7, std::nullopt, base::Bytes(65'601, 1)), 0u);
    EXPECT_EQ(store.addMail(to, 7, std::nullopt, base::Bytes(65'600, 1)), 4u);
    clock_.advance(200);
    store.drop(dropped);
    store.close(99);
  }
  EXPECT_EQ(segments(), std::vector<std::string>{"seg-00000001.log"});
  EXPECT_EQ(modeOf(folder_), 0700u);
  EXPECT_EQ(modeOf(folder_ / "seg-00000001.log"), 0600u);
  const auto bytes = *base::readFileBytes(folder_ / "seg-00000001.log");
  EXPECT_EQ(base::textOf(base::ByteView(bytes).first(8)), "ZKHELD01");

  HeldStore again(folder_, clock_, worker_);
  const auto records = again.load();
  EXPECT_EQ(again.since(), 99);
  EXPECT_FALSE(fs::exists(folder_ / "clean.json"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].seq, 1u);
  EXPECT_EQ(records[0].to, to);
  EXPECT_EQ(records[0].byDevice, "desk");
  EXPECT_EQ(records[0].at, 1'234'567);
  EXPECT_EQ(records[0].frame, (base::Bytes{1, 2, 3}));
  EXPECT_EQ(records[1].room, room);
  EXPECT_EQ(records[1].hash, hash);
  EXPECT_EQ(records[1].at, -5);
  EXPECT_FALSE(records[1].to);
  EXPECT_EQ(records[2].frame.size(), 65'600u);
  EXPECT_EQ(again.addMail(to, 1, std::nullopt, base::Bytes{1}), 5u);
  clock_.advance(200);
  EXPECT_EQ(segments(), (std::vector<std::string>{"seg-00000001.log", "seg-00000002.log"}));
}

TEST_F(HeldStoreTest, TornTailsAndBadMarksAreSurvived) {
  const std::string to(32, 'a');
  {
    HeldStore store(folder_, clock_, worker_);
    store.load();
    for (int i = 0; i < 3; ++i)
      store.addMail(to, i, std::nullopt, base::Bytes(10, static_cast<std::uint8_t>(i)));
    store.close(std::nullopt);
  }
  fs::resize_file(folder_ / "seg-00000001.log", fs::file_size(folder_ / "seg-00000001.log") - 3);
  std::ofstream(folder_ / "clean.json") << R"({"since":"yesterday"})";
  std::ofstream(folder_ / "seg-00000007.log") << "garbage";
  HeldStore store(folder_, clock_, worker_);
  const auto records = store.load();
  EXPECT_EQ(records.size(), 2u);
  EXPECT_FALSE(store.since());
  EXPECT_FALSE(fs::exists(folder_ / "clean.json"));
  store.addMail(to, 1, std::nullopt, base::Bytes{1});
  store.flushNow();
  EXPECT_TRUE(fs::exists(folder_ / "seg-00000008.log"));
}

TEST_F(HeldStoreTest, AWriteFailureKeepsEverythingInMemoryAndSaysSoOnce) {
  HeldStore store(folder_, clock_, worker_);
  store.load();
  fs::create_directory(folder_ / "seg-00000001.log");  // the segment cannot be opened as a file
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(store.addMail(std::string(32, 'a'), 1, std::nullopt, base::Bytes{1}), 1u);
  clock_.advance(200);
  EXPECT_TRUE(store.failed());
  EXPECT_EQ(store.addMail(std::string(32, 'a'), 1, std::nullopt, base::Bytes{1}), 0u);
  store.drop(1);
  store.flushNow();
  const auto err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      err.find("relay: what is held for people away is kept in memory only from now: could not write: "), 0u);
  EXPECT_EQ(err.find("relay:", 1), std::string::npos);
}

TEST_F(HeldStoreTest, CompactionCopiesLiveRecordsForwardAndRetiresOldSegments) {
  const std::string to(32, 'a');
  HeldStore store(folder_, clock_, worker_);
  store.load();
  std::vector<std::uint64_t> numbers;
  for (int i = 0; i < 270; ++i)
    numbers.push_back(store.addMail(to, i, std::nullopt, base::Bytes(65'000, 1)));
  clock_.advance(200);
  EXPECT_EQ(segments().size(), 3u);
  for (std::size_t i = 1; i + 1 < numbers.size(); ++i)
    store.drop(numbers[i]);
  clock_.advance(200);
  // The first old segment waits for the copies to reach the disk, and the loop does not wait with it.
  EXPECT_EQ(worker_.waiting(), 1u);
  EXPECT_EQ(segments().size(), 3u);
  EXPECT_EQ(store.addMail(to, 1, std::nullopt, base::Bytes{7}), numbers.back() + 1);
  store.drop(numbers.back() + 1);
  finishDiskWork();
  // About 17.6 MB on disk against two live records: both old segments go, the first record is copied on.
  EXPECT_EQ(segments(), std::vector<std::string>{"seg-00000003.log"});
  EXPECT_LT(store.diskBytes(), 4 * 1024 * 1024);
  store.close(std::nullopt);

  HeldStore again(folder_, clock_, worker_);
  const auto records = again.load();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].seq, numbers.front());
  EXPECT_EQ(records[1].seq, numbers.back());
}

TEST_F(HeldStoreTest, ASegmentRetiredWhileClosingStaysOnDisk) {
  const std::string to(32, 'a');
  HeldStore store(folder_, clock_, worker_);
  store.load();
  for (int i = 0; i < 140; ++i)
    store.addMail(to, i, std::nullopt, base::Bytes(65'000, 1));
  clock_.advance(200);
  ASSERT_EQ(segments().size(), 2u);
  store.addMail(to, 1, std::nullopt, base::Bytes{1});
  for (std::uint64_t n = 1; n <= 140; ++n)
    store.drop(n);
  clock_.advance(200);
  ASSERT_EQ(worker_.waiting(), 1u);
  store.close(std::nullopt);
  finishDiskWork();
  EXPECT_EQ(segments().size(), 2u);
}

TEST_F(HeldStoreTest, DeviceNamesAreReadAsUtf8WithMalformedSequencesReplaced) {
  const std::string to(32, 'a');
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string stored, read;
  } cases[] = {
      {"desk \xC3\xA9\xF0\x9F\x92\xBB", "desk \xC3\xA9\xF0\x9F\x92\xBB"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"cut \xE2\x82", "cut " + fffd},
      {"\xE2\x82x", fffd + "x"},
      {"\xC0\xAF", fffd + fffd},
      {"\xED\xA0\x80", fffd + fffd + fffd},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\x80", fffd},
  };
  {
    HeldStore store(folder_, clock_, worker_);
    store.load();
    for (const auto& c : cases)
      store.addMail(to, 1, c.stored, base::Bytes{1});
    store.close(std::nullopt);
  }
  HeldStore again(folder_, clock_, worker_);
  const auto records = again.load();
  ASSERT_EQ(records.size(), std::size(cases));
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i].byDevice, cases[i].read) << i;
}

TEST_F(HeldStoreTest, ReplayStopsAtTheFirstBadRecordAndCrcMatchesZlib) {
  EXPECT_EQ(HeldStore::crc32(base::bytesOf("123456789")), 0xCBF43926u);
  EXPECT_EQ(HeldStore::replay(base::bytesOf("ZKHELD0"), [](auto, auto, auto) {}), 0u);
  base::Bytes bytes = base::bytesOf("ZKHELD01");
  bytes.insert(bytes.end(), {0, 0, 0, 9, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1});  // bad CRC
  int seen = 0;
  EXPECT_EQ(HeldStore::replay(bytes, [&](auto, auto, auto) { ++seen; }), 8u);
  EXPECT_EQ(seen, 0);
}

}  // namespace
}  // namespace relay
