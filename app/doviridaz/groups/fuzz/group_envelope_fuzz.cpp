// Feeds arbitrary JSON texts to the group readers: a group envelope, a state, a stored group and an owed
// entry either read or are refused, never crash, and what reads writes back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/doviridaz/groups/group.h"
#include "app/doviridaz/groups/group_envelope.h"
#include "app/doviridaz/groups/group_owed.h"
#include "base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = base::parseJson(text);
  if (!json) return 0;
  if (auto envelope = doviridaz::GroupEnvelope::read(*json)) {
    if (envelope->state) {
      for (const auto& entry : envelope->state->members)
        (void)envelope->state->hasAdmin(entry.i);
      (void)doviridaz::isGroupId(envelope->g);
    }
  }
  if (auto group = doviridaz::Group::fromJson(*json)) {
    (void)group->title();
    (void)group->amAdmin();
    (void)group->state();
    auto again = doviridaz::Group::fromJson(base::Json(group->toJson()));
    if (!again || !(*again == *group)) std::abort();
  }
  if (auto owed = doviridaz::GroupOwed::fromJson(*json)) {
    auto again = doviridaz::GroupOwed::fromJson(base::Json(owed->toJson()));
    if (!again || !(*again == *owed)) std::abort();
  }
  return 0;
}
