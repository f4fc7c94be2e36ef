#include "app/core/state/site_host.h"

#include <algorithm>

#include "base/text.h"

#ifndef ZELKO_SITE_HOSTS
#define ZELKO_SITE_HOSTS ""
#endif

namespace core {

const std::vector<std::string>& siteHosts() {
  static const std::vector<std::string> hosts = [] {
    std::vector<std::string> out;
    std::string_view list = ZELKO_SITE_HOSTS;
    while (!list.empty()) {
      const auto cut = list.find(',');
      const std::string host = base::asciiLower(base::trimmed(list.substr(0, cut)));
      if (!host.empty()) out.push_back(host);
      list = cut == std::string_view::npos ? std::string_view{} : list.substr(cut + 1);
    }
    return out;
  }();
  return hosts;
}

bool isSiteHostOf(std::string_view host, const std::vector<std::string>& hosts) {
  std::string name = base::asciiLower(base::trimmed(host));
  if (name.starts_with("www.")) name.erase(0, 4);
  return std::find(hosts.begin(), hosts.end(), name) != hosts.end();
}

bool isSiteHost(std::string_view host) {
  return isSiteHostOf(host, siteHosts());
}

}  // namespace core
