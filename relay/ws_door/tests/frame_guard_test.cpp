#include "relay/ws_door/frame_guard.h"

#include <gtest/gtest.h>

#include "relay/ws_door/tests/frame_builder.h"

namespace relay {
namespace {

using testing::frame;

// Passes the bytes through a fresh guard in one chunk; the guard's output and refusal.
struct Outcome {
  std::optional<base::Bytes> out;
  std::optional<std::string> refusal;
};

Outcome run(const base::Bytes& bytes, std::uint64_t limit = 1048576) {
  FrameGuard guard(limit);
  auto out = guard.pass(bytes);
  return {out, guard.refusal()};
}

base::Bytes join(std::initializer_list<base::Bytes> parts) {
  base::Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(FrameGuard, RefusesMalformedHeaders) {
  struct Case {
    const char* name;
    base::Bytes bytes;
    const char* refusal;
  };
  base::Bytes reserved = frame(1, true, 3);
  reserved[0] |= 0x40;
  base::Bytes longPing = {0x89, 0xfe, 0x00, 0x10};
  const Case cases[] = {
      {"reserved bit", reserved, "a frame with bits no extension agreed"},
      {"continuation alone", frame(0, true, 3), "a piece of no message"},
      {"text inside text", join({frame(1, false, 3), frame(1, true, 3)}), "a message begun inside another"},
      {"opcode 3", frame(3, true, 3), "a frame of no kind a WebSocket has"},
      {"opcode 11", frame(11, true, 0), "a frame of no kind a WebSocket has"},
      {"ping in pieces", frame(9, false, 0), "a control frame in pieces"},
      {"ping with 126 marker", longPing, "a control frame too long"},
      {"first message too long", frame(2, true, 16385), "a message longer than this door takes"},
  };
  for (const auto& c : cases) {
    auto outcome = run(c.bytes);
    EXPECT_FALSE(outcome.out) << c.name;
    EXPECT_EQ(outcome.refusal.value_or(""), c.refusal) << c.name;
  }
}

TEST(FrameGuard, FirstAndLaterMessageLimits) {
  struct Case {
    std::uint64_t limit;
    std::size_t first;
    std::size_t second;
    bool passes;
  };
  const Case cases[] = {
      {1048576, 16384, 1048576, true},
      {1048576, 16384, 1048577, false},
      {131072, 16384, 131072, true},
      {131072, 16384, 131073, false},
      {1048576, 16385, 10, false},
  };
  for (const auto& c : cases) {
    FrameGuard guard(c.limit);
    auto first = guard.pass(frame(2, true, c.first));
    auto second = first ? guard.pass(frame(2, true, c.second)) : std::nullopt;
    EXPECT_EQ(second.has_value(), c.passes) << c.limit << " " << c.first << " " << c.second;
  }
  // The first message's limit counts every piece together.
  auto split = run(join({frame(2, false, 10000), frame(0, true, 6385)}));
  EXPECT_EQ(split.refusal.value_or(""), "a message longer than this door takes");
}

TEST(FrameGuard, RefusesLongLengthBeforeItsLastByte) {
  FrameGuard guard(1048576);
  // 127 marker, then a 64-bit length whose first two bytes already pass the first-message limit.
  ASSERT_TRUE(guard.pass(base::Bytes{0x82, 0xff, 0x7f}));
  EXPECT_FALSE(guard.pass(base::Bytes{0xff}));
  EXPECT_EQ(guard.refusal().value_or(""), "a message longer than this door takes");
  EXPECT_FALSE(guard.pass(frame(2, true, 1))) << "a refusal is final";
}

TEST(FrameGuard, PieceLimit) {
  base::Bytes message = frame(2, false, 1);
  for (int i = 2; i < 1024; ++i) {
    auto piece = frame(0, false, 1);
    message.insert(message.end(), piece.begin(), piece.end());
  }
  auto last = frame(0, true, 1);
  auto passes = message;
  passes.insert(passes.end(), last.begin(), last.end());
  EXPECT_TRUE(run(passes).out);
  auto tooMany = message;
  auto piece = frame(0, false, 1);
  tooMany.insert(tooMany.end(), piece.begin(), piece.end());
  tooMany.insert(tooMany.end(), last.begin(), last.end());
  EXPECT_EQ(run(tooMany).refusal.value_or(""), "a message in too many pieces");
}

TEST(FrameGuard, HoldsPingsWithPayloadUntilTheMessageEnds) {
  auto first = frame(1, false, base::bytesOf("ab"));
  auto ping = frame(9, true, base::bytesOf("p"));
  auto emptyPing = frame(9, true, 0);
  auto close = frame(8, true, base::Bytes{0x03, 0xe8});
  auto pong = frame(10, true, base::bytesOf("q"), false);
  auto last = frame(0, true, base::bytesOf("cd"));
  auto input = join({first, ping, emptyPing, close, pong, last});
  auto outcome = run(input);
  ASSERT_TRUE(outcome.out);
  EXPECT_EQ(*outcome.out, join({first, emptyPing, close, last, ping, pong}));
}

TEST(FrameGuard, ThirtyThirdHeldControlFrameEndsTheConnection) {
  base::Bytes input = frame(2, false, 1);
  for (int i = 0; i < 32; ++i) {
    auto ping = frame(9, true, 1);
    input.insert(input.end(), ping.begin(), ping.end());
  }
  auto passes = input;
  auto last = frame(0, true, 1);
  passes.insert(passes.end(), last.begin(), last.end());
  EXPECT_TRUE(run(passes).out);
  auto ping = frame(9, true, 1);
  input.insert(input.end(), ping.begin(), ping.end());
  EXPECT_EQ(run(input).refusal.value_or(""), "too many control frames inside one message");
}

TEST(FrameGuard, AnySplitGivesTheSameBytesAsOneChunk) {
  auto input = join({frame(1, false, base::bytesOf("hello")), frame(9, true, base::bytesOf("ping")),
                     frame(10, true, 0), frame(0, true, 300), frame(2, true, 70000, false), frame(8, true, 2)});
  auto whole = run(input).out;
  ASSERT_TRUE(whole);
  for (std::size_t cut = 1; cut < input.size(); cut += (cut < 400 ? 1 : 997)) {
    for (std::size_t second = cut; second <= input.size(); second += (input.size() - cut) / 3 + 1) {
      FrameGuard guard(1048576);
      base::Bytes out;
      for (auto [from, to] : {std::pair{std::size_t{0}, cut}, std::pair{cut, second}, std::pair{second, input.size()}}) {
        auto part = guard.pass(base::ByteView(input).subspan(from, to - from));
        ASSERT_TRUE(part) << cut << " " << second;
        out.insert(out.end(), part->begin(), part->end());
      }
      ASSERT_EQ(out, *whole) << "cut at " << cut << " and " << second;
    }
  }
}

TEST(FrameGuard, CountsTheOpenMessage) {
  FrameGuard guard(1048576);
  guard.pass(frame(2, true, 1));
  auto big = frame(2, false, 50000);
  guard.pass(base::ByteView(big).first(1000));
  EXPECT_EQ(guard.messageBytes(), 1000u - 8);
  guard.pass(base::ByteView(big).subspan(1000));
  guard.pass(frame(0, true, 10));
  EXPECT_EQ(guard.messageBytes(), 0u);
}

}  // namespace
}  // namespace relay
