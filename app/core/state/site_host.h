#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// Whether a bare host name (no scheme, port or path: callers take it out of a URL with a real parser
// first) is one of the maker's own web sites, set for the deployment at build time.
bool isSiteHost(std::string_view host);

// The same test against a given list of lower-case hosts.
bool isSiteHostOf(std::string_view host, const std::vector<std::string>& siteHosts);

// The deployment's list (the CMake setting ZELKO_SITE_HOSTS, comma-separated; empty unless a deployment sets
// it).
const std::vector<std::string>& siteHosts();

}  // namespace core
