#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/bytes.h"
#include "base/json.h"

// Published vectors, read at test time from the shared folder.
namespace crypto::testing {

inline base::Json wycheproof(const std::string& name) {
  std::ifstream in(std::string(ZELKO_VECTORS_DIR) + "/wycheproof/" + name);
  std::stringstream text;
  text << in.rdbuf();
  std::optional<base::Json> json = base::parseJson(text.str());
  if (!json) ADD_FAILURE() << "cannot read " << name;
  return json.value_or(base::Json::object());
}

inline base::Bytes unhexed(const base::Json& value) {
  std::optional<base::Bytes> bytes = base::fromHex(value.get<std::string>());
  if (!bytes) ADD_FAILURE() << "bad hex in a vector";
  return bytes.value_or(base::Bytes{});
}

inline std::string caseName(const base::Json& test) {
  return "tcId " + std::to_string(test.value("tcId", 0)) + " (" + test.value("comment", std::string()) + ")";
}

}  // namespace crypto::testing
