#pragma once

// The small results the facade's calls hand back as named fields.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace core {

// A file copied into the app's storage.
struct KeptFile {
  std::string name;
  std::string path;
  std::int64_t size = 0;
};

struct DescribedFile {
  std::string mime;
  std::string name;
  std::int64_t size = -1;
  std::string uri;
};

struct ScannedCode {
  bool denied = false;  // camera access was refused
  std::optional<std::string> text;
};

struct DevLog {
  std::vector<std::string> lines;
  std::string report;
};

struct NetIdentity {
  std::string id;
  base::Bytes key;
};

struct NetPeer {
  std::string address;
  std::string id;
  base::Bytes key;
};

// Which rows of the conversation list one page asks for.
struct PageQuery {
  bool archived = false;
  std::int64_t limit = 0;  // 0: every row from the offset on
  std::int64_t offset = 0;
  bool pinned = false;  // on the first page: add the pinned threads beyond it
};

}  // namespace core
