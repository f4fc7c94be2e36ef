// The forward-secret sealed body: one body key sealed to every target device's prekey, then the message
// under that key. Classic wraps use P-256 alone; post-quantum wraps add ML-KEM-768 to the wrap key.

#include <algorithm>

#include "app/net/sealing/forward_secrecy.h"
#include "app/net/sealing/fs_labels.h"
#include "app/net/sealing/net_crypto.h"
#include "base/failure.h"
#include "crypto/fast_gcm.h"
#include "crypto/wipe_on_exit.h"

namespace net {
namespace {

using base::Bytes;
using base::ByteView;

constexpr std::size_t kKeySize = 33;
constexpr std::size_t kIdSize = 16;
constexpr std::size_t kPrekeyIdSize = 4;
constexpr std::size_t kCiphertextSize = 1088;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kClassicWrap = 80;
constexpr std::size_t kPqWrap = 1168;
constexpr std::size_t kMaxDevices = 255;
constexpr std::size_t kSeenLimit = 5000;
constexpr std::size_t kPassedLimit = 1000;
constexpr int kPassedMaxCount = 3;
constexpr std::int64_t kPrekeyLife = 3'283'200'000;  // 38 days

struct Layout {
  bool pq = false;
  std::size_t n = 0;
  std::size_t keyAt = 0;
  std::size_t wrapSize = 0;
  std::size_t headLength() const { return keyAt + kKeySize + wrapSize * n; }
};

std::optional<Layout> layoutOf(ByteView body) {
  if (body.empty()) return std::nullopt;
  if (body[0] != 0) return Layout{false, body[0], 1, kClassicWrap};
  if (body.size() >= 3 && body[1] == 1 && body[2] != 0) return Layout{true, body[2], 3, kPqWrap};
  return std::nullopt;
}

Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes wrapInfo(bool pq, ByteView from, ByteView to, ByteView device, ByteView prekeyId, ByteView ephemeral,
               ByteView ciphertext) {
  Bytes info = bytesOf(pq ? labels::fsWrapPq : labels::fsWrap);
  for (ByteView part : {from, to, device, prekeyId, ephemeral})
    info.insert(info.end(), part.begin(), part.end());
  if (pq) {
    const Bytes digest = NetCrypto::sha256(ciphertext);
    info.insert(info.end(), digest.begin(), digest.end());
  }
  return info;
}

Bytes bodyData(bool pq, ByteView from, ByteView to, ByteView head) {
  return base::concat({bytesOf(pq ? labels::fsBodyPq : labels::fsBody), from, to, head});
}

Bytes wrapKeyLabel(bool pq) {
  return bytesOf(pq ? labels::fsWrapKeyPq : labels::fsWrapKey);
}

void append(Bytes& out, ByteView part) {
  out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

Bytes ForwardSecrecy::seal(ByteView plain, const std::string& fromId, ByteView pairKey, bool pq,
                           const std::vector<FsBundle>& bundles, const std::string& toId,
                           const MlKem768& kem) {
  if (bundles.empty() || bundles.size() > kMaxDevices) throw zelko::Failure("sealed for 1 to 255 devices");
  if (pq && std::any_of(bundles.begin(), bundles.end(), [](const FsBundle& b) { return !b.q; })) {
    throw zelko::Failure("sealed post-quantum for a device with no ML-KEM key");
  }
  const Bytes from = NetCrypto::unhex(fromId);
  const Bytes to = NetCrypto::unhex(toId);
  const NetKeys ephemeral = NetKeys::generate();
  // Every secret below is wiped on the way out, also when a bad bundle ends the seal half way.
  Bytes bodyKey = NetCrypto::randomBytes(32);
  const crypto::WipeOnExit bodyKeyGone(bodyKey);

  Bytes out;
  out.reserve((pq ? 64 + kPqWrap * bundles.size() : 62 + kClassicWrap * bundles.size()) + plain.size());
  if (pq) {
    out.push_back(0x00);
    out.push_back(0x01);
  }
  out.push_back(static_cast<std::uint8_t>(bundles.size()));
  append(out, ephemeral.publicKey());

  for (const FsBundle& bundle : bundles) {
    auto shared = NetCrypto::agree(ephemeral, bundle.key);
    if (!shared) throw zelko::Failure("a prekey that is no key");
    const crypto::WipeOnExit sharedGone(*shared);
    const Bytes device = NetCrypto::unhex(bundle.device);
    const Bytes prekeyId = NetCrypto::unhex(bundle.prekeyId);
    Bytes wrapKey;
    const crypto::WipeOnExit wrapKeyGone(wrapKey);
    append(out, device);
    append(out, prekeyId);
    if (pq) {
      MlKemEncapsulation kemOut = kem.encapsulate(*bundle.q);
      const crypto::WipeOnExit kemSecretGone(kemOut.sharedSecret);
      Bytes input = base::concat({*shared, kemOut.sharedSecret});
      const crypto::WipeOnExit inputGone(input);
      wrapKey = NetCrypto::hkdf(
          input, wrapInfo(true, from, to, device, prekeyId, ephemeral.publicKey(), kemOut.ciphertext),
          pairKey);
      append(out, kemOut.ciphertext);
    } else {
      wrapKey = NetCrypto::hkdf(
          *shared, wrapInfo(false, from, to, device, prekeyId, ephemeral.publicKey(), {}), pairKey);
    }
    const Bytes nonce = NetCrypto::randomBytes(kNonceSize);
    append(out, nonce);
    append(out, crypto::FastGcm(wrapKey).seal(nonce, wrapKeyLabel(pq), bodyKey));
  }

  const Bytes head(out.begin(), out.end());
  const Bytes nonce = NetCrypto::randomBytes(kNonceSize);
  append(out, nonce);
  // The body is sealed straight into the room reserved for it above: no second copy of a large message.
  const std::size_t bodyAt = out.size();
  out.resize(bodyAt + plain.size() + crypto::FastGcm::tagSize);
  crypto::FastGcm(bodyKey).sealInto(nonce, bodyData(pq, from, to, head), plain, std::span(out).subspan(bodyAt));
  return out;
}

std::optional<Bytes> ForwardSecrecy::unwrap(const FsOpenJob& job, const MlKem768& kem) {
  try {
    const ByteView body = job.body;
    const auto layout = layoutOf(body);
    if (!layout || job.headLength != layout->headLength() || body.size() < job.headLength + kNonceSize + 16 ||
        job.at < layout->keyAt + kKeySize || job.at + layout->wrapSize > job.headLength) {
      return std::nullopt;
    }
    const bool pq = layout->pq;
    const ByteView ephemeral = body.subspan(layout->keyAt, kKeySize);
    const NetKeys prekey = NetKeys::fromScalar(job.scalar);
    // Every secret below is wiped on the way out, also when a bad key or body throws half way.
    auto shared = NetCrypto::agree(prekey, ephemeral);
    if (!shared) return std::nullopt;
    const crypto::WipeOnExit sharedGone(*shared);
    const Bytes from = NetCrypto::unhex(job.fromId);
    const Bytes to = NetCrypto::unhex(job.toId);
    const Bytes device = NetCrypto::unhex(job.ownDevice);
    const ByteView prekeyId = body.subspan(job.at + kIdSize, kPrekeyIdSize);
    std::size_t nonceAt = job.at + kIdSize + kPrekeyIdSize;

    Bytes wrapKey;
    const crypto::WipeOnExit wrapKeyGone(wrapKey);
    if (pq) {
      if (!job.dk) return std::nullopt;
      const ByteView ciphertext = body.subspan(nonceAt, kCiphertextSize);
      Bytes secret = kem.decapsulate(*job.dk, ciphertext);
      const crypto::WipeOnExit secretGone(secret);
      Bytes input = base::concat({*shared, secret});
      const crypto::WipeOnExit inputGone(input);
      wrapKey = NetCrypto::hkdf(input, wrapInfo(true, from, to, device, prekeyId, ephemeral, ciphertext),
                                job.pairKey);
      nonceAt += kCiphertextSize;
    } else {
      wrapKey =
          NetCrypto::hkdf(*shared, wrapInfo(false, from, to, device, prekeyId, ephemeral, {}), job.pairKey);
    }

    auto bodyKey = crypto::FastGcm(wrapKey).open(body.subspan(nonceAt, kNonceSize), wrapKeyLabel(pq),
                                                 body.subspan(nonceAt + kNonceSize, 48));
    if (!bodyKey) return std::nullopt;
    const crypto::WipeOnExit bodyKeyGone(*bodyKey);
    if (bodyKey->size() != 32) return std::nullopt;
    const ByteView head = body.first(job.headLength);
    return crypto::FastGcm(*bodyKey).open(body.subspan(job.headLength, kNonceSize),
                                          bodyData(pq, from, to, head),
                                          body.subspan(job.headLength + kNonceSize));
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Bytes> ForwardSecrecy::work(const FsJob& job, const MlKem768& kem) {
  if (const auto* open = std::get_if<FsOpenJob>(&job)) return unwrap(*open, kem);
  const auto& sealJob = std::get<FsSealJob>(job);
  std::vector<FsBundle> bundles;
  for (const auto& json : sealJob.bundles) {
    if (auto bundle = FsBundle::fromJson(json)) bundles.push_back(std::move(*bundle));
  }
  try {
    return seal(sealJob.plain, sealJob.fromId, sealJob.pairKey, sealJob.pq, bundles, sealJob.toId, kem);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> ForwardSecrecy::devicesIn(ByteView sealed) {
  const auto layout = layoutOf(sealed);
  if (!layout || sealed.size() < layout->headLength()) return {};
  std::vector<std::string> devices;
  for (std::size_t i = 0; i < layout->n; ++i) {
    devices.push_back(
        NetCrypto::hex(sealed.subspan(layout->keyAt + kKeySize + i * layout->wrapSize, kIdSize)));
  }
  return devices;
}

base::Task<Bytes> ForwardSecrecy::sealAway(Bytes plain, std::string fromId, Bytes pairKey, bool pq,
                                           std::vector<FsBundle> bundles, std::string toId) {
  co_await base::boundTo(lifetime_);
  FsSealJob job{fromId, toId, pairKey, plain, {}, pq};
  for (const auto& bundle : bundles)
    job.bundles.push_back(base::Json::parse(bundle.toJson().dump()));
  FsAnswer answer = co_await worker_.call(std::move(job));
  if (answer.bytes) co_return std::move(*answer.bytes);
  co_return seal(plain, fromId, pairKey, pq, bundles, toId, kem_);
}

ForwardSecrecy::Found ForwardSecrecy::find(ByteView sealed) const {
  Found found;
  const auto layout = layoutOf(sealed);
  if (!layout || layout->n == 0 || sealed.size() < layout->headLength() + kNonceSize + 16) {
    found.result = FsResult::bad;
    return found;
  }
  found.pq = layout->pq;
  found.headLength = layout->headLength();
  const Bytes own = NetCrypto::unhex(deviceId_);
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < layout->n && !at; ++i) {
    const std::size_t offset = layout->keyAt + kKeySize + i * layout->wrapSize;
    if (std::equal(own.begin(), own.end(), sealed.begin() + offset)) at = offset;
  }
  if (!at) {
    found.result = FsResult::notForThisDevice;
    return found;
  }
  found.at = *at;
  const std::string prekeyId = NetCrypto::hex(sealed.subspan(*at + kIdSize, kPrekeyIdSize));
  for (const Prekey& prekey : prekeys_) {
    if (prekey.id() == prekeyId && now() - prekey.made() < kPrekeyLife) {
      found.prekey = &prekey;
      break;
    }
  }
  if (found.prekey == nullptr) {
    found.result = FsResult::noPrekey;
  } else if (found.pq && !found.prekey->seed()) {
    found.result = FsResult::bad;
  }
  return found;
}

base::Task<FsOpened> ForwardSecrecy::openAway(std::string fromId, Bytes pairKey, Bytes sealed,
                                              std::string toId) {
  co_await base::boundTo(lifetime_);
  const Found found = find(sealed);
  if (found.result) co_return FsOpened{*found.result, std::nullopt};
  const std::string prekeyId = found.prekey->id();
  FsOpenJob job;
  job.scalar = found.prekey->keys().scalar();
  job.ownDevice = deviceId_;
  job.fromId = fromId;
  job.toId = toId;
  job.pairKey = pairKey;
  job.body = sealed;
  job.at = found.at;
  job.headLength = found.headLength;
  if (found.pq) job.dk = found.prekey->kem(kem_)->dk;
  const FsOpenJob local = job;

  FsAnswer answer = co_await worker_.call(std::move(job));
  std::optional<Bytes> plain = answer.failed ? unwrap(local, kem_) : std::move(answer.bytes);
  co_return finish(std::move(plain), sealed, prekeyId);
}

FsOpened ForwardSecrecy::finish(std::optional<Bytes> plain, ByteView sealed, const std::string& prekeyId) {
  if (!plain) return FsOpened{FsResult::bad, std::nullopt};
  const auto layout = layoutOf(sealed);
  const Bytes digest = NetCrypto::sha256(sealed.subspan(layout->keyAt, kKeySize));
  const std::string replayKey = NetCrypto::hex(ByteView(digest).first(8));
  if (seen_.contains(replayKey)) return FsOpened{FsResult::replay, std::move(plain)};
  seen_.set(replayKey, prekeyId);
  seen_.dropOldestBeyond(kSeenLimit);
  scheduleSave();
  return FsOpened{FsResult::opened, std::move(plain)};
}

bool ForwardSecrecy::markPassed(const std::string& key) {
  if (passed_.contains(key)) return false;
  passed_.set(key, 1);
  passed_.dropOldestBeyond(kPassedLimit);
  scheduleSave();
  return true;
}

bool ForwardSecrecy::passAgain(const std::string& key) {
  int* count = passed_.find(key);
  if (count == nullptr || *count >= kPassedMaxCount) return false;
  ++*count;
  scheduleSave();
  return true;
}

}  // namespace net
