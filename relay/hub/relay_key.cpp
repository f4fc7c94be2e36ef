#include "relay/hub/relay_key.h"

#include <iostream>

#include "base/json.h"
#include "base/private_file.h"
#include "relay/hub/hub_crypto.h"

namespace relay {

namespace {

constexpr const char* kKeyFile = "relay-key.json";

std::optional<base::Bytes> scalarOf(const std::string& text) {
  const auto json = base::parseJson(text);
  if (!json || !json->is_object() || !json->contains("scalar") || !(*json)["scalar"].is_string())
    return std::nullopt;
  const std::string hex = (*json)["scalar"].get<std::string>();
  if (hex.size() != 64) return std::nullopt;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  auto scalar = base::fromHex(hex);
  if (!scalar || !crypto::isScalar(*scalar)) return std::nullopt;
  return scalar;
}

}  // namespace

RelayKey::~RelayKey() {
  base::wipe(scalar);
}

RelayKey RelayKey::load(const std::optional<std::filesystem::path>& folder, std::int64_t now) {
  RelayKey key;
  const auto file = folder ? std::optional<std::filesystem::path>(*folder / kKeyFile) : std::nullopt;
  std::error_code error;
  if (file && std::filesystem::exists(*file, error)) {
    std::optional<base::Bytes> scalar;
    try {
      if (const auto bytes = base::readFileBytes(*file)) {
        std::string text = base::textOf(*bytes);
        scalar = scalarOf(text);
        base::wipe(text.data(), text.size());
      }
    } catch (const std::exception&) {
    }
    if (scalar) {
      key.scalar = std::move(*scalar);
    } else {
      auto broken = *file;
      broken += ".broken-" + std::to_string(now);
      std::filesystem::rename(*file, broken, error);
      std::cerr << "relay: relay-key.json could not be read; kept as " << broken.filename().string()
                << ", and a new key made (this relay has a new name)\n";
    }
  }
  const bool fresh = key.scalar.empty();
  while (key.scalar.empty()) {
    auto candidate = crypto::randomBytes(32);
    if (crypto::isScalar(candidate)) key.scalar = std::move(candidate);
  }
  key.key = *crypto::publicOf(key.scalar);
  key.id = crypto::nameOf(key.key);
  if (fresh && file) {
    try {
      base::OrderedJson json;
      json["v"] = 1;
      json["id"] = key.id;
      json["key"] = base::toBase64(key.key);
      json["scalar"] = base::toHex(key.scalar);
      std::string text = json.dump();
      base::ensurePrivateFolder(*folder);
      // Created owner-only from the start; when that cannot be had, the key stays in memory.
      base::writePrivateFile(*file, text);
      base::wipe(text.data(), text.size());
    } catch (const std::exception& e) {
      const std::string what = e.what();
      std::cerr << "relay: relay-key.json could not be written (" << what.substr(0, what.find('\n'))
                << "); this relay's key lasts until it stops\n";
    }
  }
  return key;
}

}  // namespace relay
