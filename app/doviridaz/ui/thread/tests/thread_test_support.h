#pragma once

// Shared by the thread rows tests: a text message and what a bubble reaches for, a small PNG made on the
// spot, and running the main loop until work done aside (decoding, fetching) has come back.

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/records/message.h"
#include "app/doviridaz/ui/thread/message_bubble.h"
#include "app/looks/choices.h"
#include "base/bytes.h"
#include "base/clock.h"
#include "base/main_loop.h"
#include "base/task.h"
#include "engine/ui/harness.h"

namespace doviridaz::testing {

inline core::Message smsMessage(std::int64_t id, std::string body, bool mine = false,
                                std::string state = "sent") {
  core::Message m;
  m.id = id;
  m.kind = "sms";
  m.body = std::move(body);
  m.outgoing = mine;
  m.state = std::move(state);
  return m;
}

// What a message bubble reaches for: texting over calls kept in memory, and the look choices.
struct BubbleServices {
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  looks::MemoryChoices choices;
  BubbleServices() { sms.install(calls); }

  // A desktop bubble of `m` over these services.
  std::shared_ptr<MessageBubble> bubble(core::Message m) {
    auto b = std::make_shared<MessageBubble>(std::move(m));
    b->sms = &sms;
    b->choices = &choices;
    b->desktop = true;
    return b;
  }
};

inline base::Bytes pngOf(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.95, 0.8, 0.2);
  cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 3.0, 0, 6.3);
  cairo_fill(cr);
  cairo_destroy(cr);
  base::Bytes out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<base::Bytes*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

// Lets the main loop run answers and work that comes back from aside, pumping frames in between.
inline void drain(engine::ui::Harness& h, int rounds = 20) {
  for (int i = 0; i < rounds; ++i) {
    base::runUntilDone(base::sleep(std::chrono::milliseconds(2)));
    h.pump();
  }
}

// Work on a worker (a picture's decode) takes as long as a busy machine makes it: drains until `done`
// holds, for at most a few seconds, and answers whether it did.
inline bool drainUntil(engine::ui::Harness& h, const std::function<bool()>& done, int rounds = 2500) {
  for (int i = 0; i < rounds && !done(); ++i)
    drain(h, 1);
  return done();
}

inline constexpr std::int64_t kThreadNow = 1'765'000'000'000;

// A conversation with Ann (thread 7) over calls kept in memory, the clock standing at kThreadNow and the
// time zone at UTC; `abilities` are what the calls say they can do.
class AnnThread : public ::testing::Test {
 protected:
  explicit AnnThread(std::set<std::string> abilities)
      : calls(std::make_shared<core::MemoryCalls>(core::CallsKind::link, std::move(abilities))) {}
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    calls->setClock(clock);
    sms.install(calls);
    calls->threads()[7] =
        core::Json{{"id", 7},
                   {"date", kThreadNow},
                   {"people", core::Json::array({{{"name", "Ann Lee"}, {"address", "+15550101"}}})}};
  }
  // Ann's (or, with `out`, the user's) message `agoSeconds` before now; ids from 100 up.
  void add(std::int64_t id, std::int64_t agoSeconds, std::string body, bool out = false,
           core::Json extra = core::Json::object()) {
    core::Json m = {{"id", id + 100},
                    {"kind", "sms"},
                    {"address", "+15550101"},
                    {"body", body},
                    {"date", kThreadNow - agoSeconds * 1000},
                    {"outgoing", out},
                    {"state", "sent"}};
    m.update(extra);
    calls->messages()[7].push_back(m);
  }

  base::FakeClock clock{kThreadNow};
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls;
};

}  // namespace doviridaz::testing
