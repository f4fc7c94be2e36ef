#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "app/net/sealing/forward_secrecy.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/tests/fs_fakes.h"
#include "base/clock.h"
#include "base/failure.h"

namespace net {
namespace {

using base::Bytes;
using base::Json;
using testing::FailingWorker;
using testing::InlineWorker;
using testing::MemoryStore;
using testing::NullWorker;

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kStart = 1'790'000'000'000;
const std::string kAlice = std::string(32, '1');  // sender account
const std::string kBob = std::string(32, '2');    // recipient account

std::string sentenceOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const zelko::Failure& e) {
    return e.sentence();
  }
  return "(no failure)";
}

// One of Bob's devices, with its own prekeys, stores and worker.
struct Device {
  explicit Device(std::string id, FsWorker& worker)
      : fs(std::move(id), settings, secrets, clock, worker, MlKem768(nullptr)) {
    EXPECT_TRUE(base::runUntilDone(fs.tryLoad()));
  }
  FsBundle bundle() { return *fs.bundleFor(kAlice, kBob); }
  FsOpened open(const Bytes& sealed, const Bytes& pairKey) {
    return base::runUntilDone(fs.openAway(kAlice, pairKey, sealed, kBob));
  }

  base::FakeClock clock{kStart};
  MemoryStore settings;
  MemoryStore secrets;
  ForwardSecrecy fs;
};

class SealTest : public ::testing::Test {
 protected:
  Bytes seal(const Bytes& plain, bool pq, const std::vector<FsBundle>& bundles) {
    return ForwardSecrecy::seal(plain, kAlice, pairKey_, pq, bundles, kBob, MlKem768(nullptr));
  }

  InlineWorker worker_;
  Bytes pairKey_ = Bytes(32, 0x5A);
  Device phone_{std::string(32, 'a'), worker_};
  Device laptop_{std::string(32, 'b'), worker_};
};

TEST_F(SealTest, BothFormsOpenOnEveryTargetDeviceAndThenAsReplays) {
  const Bytes plain = base::bytesOf("hello from alice");
  for (bool pq : {false, true}) {
    SCOPED_TRACE(pq ? "post-quantum" : "classic");
    const Bytes sealed = seal(plain, pq, {phone_.bundle(), laptop_.bundle()});
    EXPECT_EQ(sealed.size(), pq ? ForwardSecrecy::pqSize(2, plain.size()) : 62 + 80 * 2 + plain.size());
    EXPECT_EQ(ForwardSecrecy::devicesIn(sealed),
              (std::vector<std::string>{std::string(32, 'a'), std::string(32, 'b')}));
    for (Device* device : {&phone_, &laptop_}) {
      const FsOpened first = device->open(sealed, pairKey_);
      EXPECT_EQ(first.result, FsResult::opened);
      EXPECT_EQ(first.plain, plain);
      const FsOpened again = device->open(sealed, pairKey_);
      EXPECT_EQ(again.result, FsResult::replay);
      EXPECT_EQ(again.plain, plain);
    }
  }
}

TEST_F(SealTest, SealingRefusesBadDeviceCounts) {
  EXPECT_EQ(sentenceOf([&] { seal({}, false, {}); }), "sealed for 1 to 255 devices");
  const std::vector<FsBundle> many(256, phone_.bundle());
  EXPECT_EQ(sentenceOf([&] { seal({}, false, many); }), "sealed for 1 to 255 devices");
  const std::vector<FsBundle> most(255, phone_.bundle());
  EXPECT_EQ(seal(Bytes(7), false, most).size(), 20'462u + 7);

  FsBundle classic = phone_.bundle();
  classic.q.reset();
  EXPECT_EQ(sentenceOf([&] {
              seal({}, true, {phone_.bundle(), classic});
            }),
            "sealed post-quantum for a device with no ML-KEM key");
  FsBundle noKey = classic;
  noKey.key[0] = 0x04;
  EXPECT_EQ(sentenceOf([&] { seal({}, false, {noKey}); }), "a prekey that is no key");
}

TEST_F(SealTest, MalformedBodiesAreBad) {
  const Bytes shortClassic(34 + 240 + 27, 0);
  Bytes threeWraps = shortClassic;
  threeWraps[0] = 3;
  const Bytes cases[] = {Bytes{}, threeWraps, Bytes{0x00, 0x02, 0x01}, Bytes{0x00, 0x01, 0x00},
                         Bytes{0x00, 0x01}};
  for (const Bytes& body : cases) {
    EXPECT_EQ(phone_.open(body, pairKey_).result, FsResult::bad) << base::toHex(body).substr(0, 8);
  }
  EXPECT_EQ(ForwardSecrecy::devicesIn(threeWraps).size(), 3u);  // the wraps are there, the body is not
  EXPECT_TRUE(ForwardSecrecy::devicesIn(Bytes{0x00, 0x02, 0x01}).empty());
}

TEST_F(SealTest, WrongDeviceExpiredPrekeyAndTamperingAreReported) {
  const Bytes plain = base::bytesOf("x");
  for (bool pq : {false, true}) {
    SCOPED_TRACE(pq ? "post-quantum" : "classic");
    const Bytes sealed = seal(plain, pq, {phone_.bundle()});
    EXPECT_EQ(laptop_.open(sealed, pairKey_).result, FsResult::notForThisDevice);
    EXPECT_EQ(phone_.open(sealed, Bytes(32, 0x01)).result, FsResult::bad);  // wrong pair key

    const std::size_t head = pq ? 36 + 1168 : 34 + 80;
    for (std::size_t at :
         {std::size_t{1}, std::size_t{pq ? 3u : 2u}, head - 1, head + 3, sealed.size() - 1}) {
      Bytes changed = sealed;
      changed[at] ^= 0x01;
      const FsResult result = phone_.open(changed, pairKey_).result;
      EXPECT_TRUE(result == FsResult::bad || result == FsResult::notForThisDevice) << "byte " << at;
    }
  }
  const Bytes sealed = seal(plain, false, {phone_.bundle()});
  phone_.clock.advance(base::Millis(38 * kDay));
  EXPECT_EQ(phone_.open(sealed, pairKey_).result, FsResult::noPrekey);
}

TEST_F(SealTest, SwappedWrapsDoNotOpen) {
  const Bytes sealed = seal(base::bytesOf("y"), false, {phone_.bundle(), laptop_.bundle()});
  Bytes swapped = sealed;
  std::copy(sealed.begin() + 34, sealed.begin() + 114, swapped.begin() + 114);
  std::copy(sealed.begin() + 114, sealed.begin() + 194, swapped.begin() + 34);
  EXPECT_EQ(phone_.open(swapped, pairKey_).result, FsResult::bad);
  EXPECT_EQ(laptop_.open(swapped, pairKey_).result, FsResult::bad);
}

TEST_F(SealTest, PassedPacketsAreCountedToThree) {
  EXPECT_FALSE(phone_.fs.wasPassed("k"));
  EXPECT_FALSE(phone_.fs.passAgain("k"));
  EXPECT_TRUE(phone_.fs.markPassed("k"));
  EXPECT_FALSE(phone_.fs.markPassed("k"));
  EXPECT_TRUE(phone_.fs.passAgain("k"));
  EXPECT_TRUE(phone_.fs.passAgain("k"));
  EXPECT_FALSE(phone_.fs.passAgain("k"));
  for (int i = 0; i < 1000; ++i)
    phone_.fs.markPassed("p" + std::to_string(i));
  EXPECT_FALSE(phone_.fs.wasPassed("k"));  // the oldest of 1001 went
  EXPECT_TRUE(phone_.fs.wasPassed("p0"));
}

TEST_F(SealTest, SeenAndPassedMemoriesAreSavedTwoSecondsLater) {
  const Bytes sealed = seal(base::bytesOf("z"), false, {phone_.bundle()});
  phone_.open(sealed, pairKey_);
  phone_.fs.markPassed("k");
  EXPECT_FALSE(phone_.settings.values.count("fs_seen"));
  phone_.clock.advance(base::Millis(2000));
  base::runUntil([&] { return phone_.settings.values.count("fs_passed") != 0; });
  EXPECT_EQ(Json::parse(phone_.settings.values.at("fs_seen")).size(), 1u);
  EXPECT_EQ(phone_.settings.values.at("fs_passed"), R"({"k":1})");
}

TEST(FsWorkerUse, WithoutAWorkerEverythingIsSealedAndOpenedLocally) {
  FailingWorker worker;
  Device phone(std::string(32, 'a'), worker);
  const Bytes pairKey(32, 7);
  for (bool pq : {false, true}) {
    ForwardSecrecy& fs = phone.fs;
    const Bytes sealed =
        base::runUntilDone(fs.sealAway(base::bytesOf("local"), kAlice, pairKey, pq, {phone.bundle()}, kBob));
    const FsOpened opened = phone.open(sealed, pairKey);
    EXPECT_EQ(opened.result, FsResult::opened);
    EXPECT_EQ(opened.plain, base::bytesOf("local"));
  }
  EXPECT_EQ(worker.calls, 4);
}

TEST(FsWorkerUse, AWorkerThatCannotUnwrapGivesBadWithoutALocalRetry) {
  InlineWorker inlineWorker;
  Device sender(std::string(32, 'c'), inlineWorker);
  NullWorker nullWorker;
  Device phone(std::string(32, 'a'), nullWorker);
  const Bytes pairKey(32, 7);
  const Bytes sealed = base::runUntilDone(
      sender.fs.sealAway(base::bytesOf("m"), kAlice, pairKey, false, {phone.bundle()}, kBob));
  EXPECT_EQ(inlineWorker.calls, 1);
  EXPECT_EQ(phone.open(sealed, pairKey).result, FsResult::bad);
}

TEST(FsWorkerUse, TheAsideWorkerSealsAndOpensOffTheMainLoop) {
  AsideFsWorker worker(base::Clock::system());
  Device phone(std::string(32, 'a'), worker);
  const Bytes pairKey(32, 9);
  const Bytes sealed = base::runUntilDone(
      phone.fs.sealAway(base::bytesOf("aside"), kAlice, pairKey, true, {phone.bundle()}, kBob));
  const FsOpened opened = phone.open(sealed, pairKey);
  EXPECT_EQ(opened.result, FsResult::opened);
  EXPECT_EQ(opened.plain, base::bytesOf("aside"));

  // A seal the worker refuses (no devices) is redone locally and raises there.
  auto refused = phone.fs.sealAway(base::bytesOf("none"), kAlice, pairKey, false, {}, kBob);
  EXPECT_EQ(sentenceOf([&] { base::runUntilDone(refused); }), "sealed for 1 to 255 devices");
}

TEST(FsWorkerUse, JobsTheWorkerDoesNotAnswerInFiveSecondsAreDoneLocally) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started{0};
  base::FakeClock workerClock;
  AsideFsWorker worker(workerClock, [released, &started](const FsJob& job) {
    ++started;
    released.wait();
    return ForwardSecrecy::work(job);
  });
  Device phone(std::string(32, 'a'), worker);
  const Bytes pairKey(32, 3);
  std::vector<base::Task<Bytes>> seals;
  for (int i = 0; i < 3; ++i) {
    seals.push_back(phone.fs.sealAway(Bytes(1, static_cast<std::uint8_t>(i)), kAlice, pairKey, false,
                                      {phone.bundle()}, kBob));
  }
  base::runUntil([&] { return started >= 2; });
  workerClock.advance(FsWorker::jobFor - base::Millis(1));
  base::drain();
  EXPECT_FALSE(seals[0].isDone());
  workerClock.advance(base::Millis(1));
  std::vector<Bytes> sealed;
  for (auto& task : seals) sealed.push_back(base::runUntilDone(task));  // sealed locally
  release.set_value();
  for (int i = 0; i < 3; ++i) {
    const FsOpened opened = phone.open(sealed[i], pairKey);
    EXPECT_EQ(opened.result, FsResult::opened);
    EXPECT_EQ(opened.plain, Bytes(1, static_cast<std::uint8_t>(i)));
  }
}

}  // namespace
}  // namespace net
