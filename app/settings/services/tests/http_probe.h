#pragma once

#include <map>
#include <string>

#include "base/task.h"

namespace services {

// A real HTTP request from a libsoup client on the same loop, for tests of the servers.
struct HttpAnswer {
  unsigned status = 0;
  std::string body;
  std::string type;
};

HttpAnswer httpRequest(const std::string& method, const std::string& url,
                       const std::map<std::string, std::string>& headers = {}, const std::string& body = "",
                       bool chunked = false);

}  // namespace services
