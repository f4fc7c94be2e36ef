#include "app/settings/services/api_seal.h"

#include "app/net/sealing/net_crypto.h"
#include "app/settings/services/service_labels.h"
#include "base/text.h"
#include "crypto/fast_gcm.h"
#include "crypto/random.h"

namespace services {
namespace {

base::Bytes hkdfOf(base::ByteView secret, const char* info) {
  return net::NetCrypto::hkdf(secret, base::bytesOf(info), base::bytesOf(labels::kApiSalt));
}

}  // namespace

ApiSeal::ApiSeal(base::ByteView secret) {
  const base::Bytes channel = hkdfOf(secret, labels::kApiChannelInfo);
  channel_ = base::toHex(base::ByteView(channel).first(16));
  auth_ = base::toHex(hkdfOf(secret, labels::kApiTokenInfo));
  key_ = hkdfOf(secret, labels::kApiKeyInfo);
}

std::string ApiSeal::newSecret() {
  return std::string(labels::kApiPrefix) + base::toHex(crypto::randomBytes(32));
}

std::optional<base::Bytes> ApiSeal::secretOf(std::string_view text) {
  const std::string_view trimmed = base::trimmed(text);
  const std::string_view prefix = labels::kApiPrefix;
  if (trimmed.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view hex = trimmed.substr(prefix.size());
  if (hex.size() != 64) return std::nullopt;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return base::fromHex(hex);
}

base::Bytes ApiSeal::seal(base::ByteView plain) const {
  const base::Bytes nonce = crypto::randomBytes(crypto::FastGcm::nonceSize);
  crypto::FastGcm gcm(key_);
  return base::concat({nonce, gcm.seal(nonce, base::bytesOf(labels::kApiFrameAad), plain)});
}

std::optional<base::Bytes> ApiSeal::open(base::ByteView frame) const {
  if (frame.size() <= 27) return std::nullopt;
  try {
    crypto::FastGcm gcm(key_);
    return gcm.open(frame.first(crypto::FastGcm::nonceSize), base::bytesOf(labels::kApiFrameAad),
                    frame.subspan(crypto::FastGcm::nonceSize));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace services
