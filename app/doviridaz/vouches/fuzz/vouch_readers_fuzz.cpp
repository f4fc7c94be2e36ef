// Feeds arbitrary JSON texts to the vouch readers: a vouch either reads or is refused, never crashes, and a
// vouch written back reads as the same vouch; a carried list of any shape leaves the store consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/doviridaz/vouches/vouches.h"
#include "base/clock.h"
#include "base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = base::parseJson(text);
  if (!json) return 0;
  if (auto vouch = doviridaz::Vouch::fromJson(*json)) {
    auto again = doviridaz::Vouch::fromJson(base::Json(vouch->toJson()));
    if (!again || !(*again == *vouch)) std::abort();
    (void)vouch->checks("", "");
  }
  static base::FakeClock clock;
  static std::string kept;
  doviridaz::Vouches store([](const std::string&) { return kept; },
                           [](const std::string&, const std::string& value) { kept = value; }, clock);
  const std::string own(32, 'a');
  const std::string other(32, 'b');
  store.load(own);
  doviridaz::Vouches::KeyOf none = [](const std::string&) { return std::nullopt; };
  const base::Json vd = json->is_object() && json->contains("vd") ? (*json)["vd"] : base::Json();
  const base::Json vo = json->is_object() && json->contains("vo") ? (*json)["vo"] : *json;
  store.tookCarried(other, vo, vd, "", json->is_object() && json->contains("vh"), none);
  (void)store.tookOwn(*json, none, own, "");
  (void)store.heard(*json, other, "", own, "");
  (void)store.carry();
  kept.clear();
  return 0;
}
