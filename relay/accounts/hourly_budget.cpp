#include "relay/accounts/hourly_budget.h"

namespace relay {

bool HourlyBudget::take(const std::string& key, std::int64_t now) {
  Window window = windows_.take(key).value_or(Window{now, 0});
  // A clock that went back starts a fresh window rather than locking the key out.
  if (now - window.start >= kHourMs || now < window.start) window = {now, 0};
  const bool ok = window.n < perHour_;
  if (ok) ++window.n;
  windows_.put(key, window);
  while (windows_.size() > most_)
    windows_.popFront();
  return ok;
}

}  // namespace relay
