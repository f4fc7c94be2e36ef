#include "crypto/wipe_on_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace crypto {
namespace {

TEST(WipeOnExit, WipesOnReturnAndOnExceptionUnlessKept) {
  base::Bytes secret(32, 0xa5);
  { const WipeOnExit guard(secret); }
  EXPECT_EQ(secret, base::Bytes(32, 0));

  std::string text = "5ec2e7";
  try {
    const WipeOnExit guard(text);
    throw std::runtime_error("a failure half way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(text, std::string(6, '\0'));

  base::Bytes handedOn(4, 7);
  {
    WipeOnExit guard(handedOn);
    guard.keep();
  }
  EXPECT_EQ(handedOn, base::Bytes(4, 7));
}

}  // namespace
}  // namespace crypto
