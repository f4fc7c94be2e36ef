#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/net/account/account_device.h"

namespace settings {

// Day words of an ISO 8601 date or date and time, against today's date in UTC (from the epoch time in
// milliseconds): "today" (also for the future), "yesterday", or "3 Feb 2025"; other texts unchanged.
std::string dayOf(const std::string& text, std::int64_t nowMs);
// The detail line of a device of the account's list.
std::string deviceHint(const net::AccountDevice& device, std::int64_t nowMs);
// The date in UTC of an epoch time in milliseconds, as "2025-02-03".
std::string utcDateOf(std::int64_t ms);
// The detail line of a device that uses the account without being on its list.
std::string strangerHint(std::int64_t firstHeardMs, std::int64_t nowMs);
// This device first; the others in the relay's order.
std::vector<net::AccountDevice> thisDeviceFirst(std::vector<net::AccountDevice> devices);
// The icon of a device's platform.
std::string deviceIcon(const std::string& platform);

}  // namespace settings
