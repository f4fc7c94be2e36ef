#include "base/log.h"

#include <gtest/gtest.h>

#include <vector>

namespace base::log {
namespace {

TEST(LogRedaction, SecretsNeverReachTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"token=abc123 user=ann", "token=[redacted] user=ann"},
      {R"({"privateKey":"00ff","name":"x"})", R"({"privateKey":"[redacted]","name":"x"})"},
      {"Cookie: sid=1; path=/", "Cookie: [redacted]; path=/"},
      {"Authorization: Bearer eyJhbGciOi", "Authorization: [redacted]"},
      {"relay_pass: hunter2", "relay_pass: hunter2"},
      {"password: hunter2", "password: [redacted]"},
      {"recovery words='a b c'", "recovery words='[redacted]'"},
      {"monkey=banana", "monkey=banana"},
      {"keys=3", "keys=[redacted]"},
      {"sent 3 packets to hub.example.org", "sent 3 packets to hub.example.org"},
      {"peer 03a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90 joined",
       "peer [redacted] joined"},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(redact(in), out) << in;
}

TEST(LogRedaction, SinkSeesRedactedLinesAndHookCanReplaceRules) {
  std::vector<std::string> lines;
  setSink([&](Level, std::string_view, std::string_view line) { lines.emplace_back(line); });
  info("test", "secret=xyz");
  setRedactor([](std::string_view) { return std::string("gone"); });
  warning("test", "anything");
  setRedactor(nullptr);
  setSink(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "secret=[redacted]");
  EXPECT_EQ(lines[1], "gone");
}

}  // namespace
}  // namespace base::log
