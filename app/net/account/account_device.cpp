#include "app/net/account/account_device.h"

namespace net {
namespace {

std::string textOf(const base::Json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return it->dump();
}

}  // namespace

std::vector<AccountDevice> AccountDevice::list(const base::Json& list, const std::string& thisDevice) {
  std::vector<AccountDevice> out;
  if (!list.is_array()) return out;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    AccountDevice d;
    d.id = textOf(entry, "d");
    const auto h = entry.find("h");
    if (h != entry.end() && h->is_string()) d.hubId = h->get<std::string>();
    d.name = textOf(entry, "n");
    d.platform = textOf(entry, "p");
    d.addedAt = textOf(entry, "at");
    d.seenAt = textOf(entry, "seen");
    d.isThis = !d.id.empty() && d.id == thisDevice;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace net
