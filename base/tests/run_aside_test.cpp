#include "base/run_aside.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace base {
namespace {

const std::string kMarker = std::string(ZELKO_BINARY_DIR) + "/tests/run_aside_exit_marker";
std::atomic<bool> started{false};
std::atomic<bool> exiting{false};

// What a late worker job does: a little waiting, then libcrypto, then a word on disk when it all worked.
void lateJob() {
  started = true;
  for (int i = 0; i < 5000 && !exiting; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  unsigned char random[32];
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool ok = RAND_bytes(random, sizeof random) == 1 &&
                  EVP_Digest(random, sizeof random, digest, &length, EVP_sha256(), nullptr) == 1;
  std::ofstream(kMarker) << (ok ? "ok" : "failed");
}

// A job nobody waits for any more (a timed-out seal) still runs when the program ends; it must finish
// while libcrypto is whole instead of racing its teardown.
TEST(RunAsideDeathTest, AJobStillRunningAtExitEndsBeforeLibcryptoIsTornDown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::remove(kMarker);
  EXPECT_EXIT(
      {
        (void)runAside([] { lateJob(); });
        while (!started)
          std::this_thread::yield();
        // Registered after the pool started, so it runs first at exit and lets the job go on.
        std::atexit([] { exiting = true; });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream in(kMarker);
  std::string word;
  in >> word;
  EXPECT_EQ(word, "ok");
  std::filesystem::remove(kMarker);
}

}  // namespace
}  // namespace base
