// The app's AES-GCM engine against raw EVP AES-256-GCM on a 1 MiB envelope body, plus P-256 signing and
// verification. Run bench/crypto_side_by_side.sh to set these against `openssl speed` in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "app/net/sealing/net_crypto.h"
#include "crypto/fast_gcm.h"
#include "crypto/p256.h"
#include "crypto/p256_order_inverse.h"

namespace {

constexpr std::size_t kBody = 1 << 20;

void sealOpenFastGcm(benchmark::State& state) {
  const base::Bytes key(32, 7), nonce(12, 9), aad(17, 1), body(kBody, 0x5c);
  for (auto _ : state) {
    crypto::FastGcm gcm(key);
    base::Bytes sealed = gcm.seal(nonce, aad, body);
    std::optional<base::Bytes> opened = gcm.open(nonce, aad, sealed);
    benchmark::DoNotOptimize(opened);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody * 2));
}
BENCHMARK(sealOpenFastGcm);

// What the envelope path does now: one engine, the sealed and opened bodies written into buffers kept
// from call to call. This is the figure to hold against `openssl speed -evp aes-256-gcm -bytes 1048576`.
void sealOpenIntoReused(benchmark::State& state) {
  const base::Bytes key(32, 7), nonce(12, 9), aad(17, 1), body(kBody, 0x5c);
  crypto::FastGcm gcm(key);
  base::Bytes sealed(kBody + crypto::FastGcm::tagSize), opened(kBody);
  for (auto _ : state) {
    gcm.sealInto(nonce, aad, body, sealed);
    const bool good = gcm.openInto(nonce, aad, sealed, opened);
    benchmark::DoNotOptimize(good);
    benchmark::DoNotOptimize(opened.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody * 2));
}
BENCHMARK(sealOpenIntoReused);

// The plain seal of the switchboard (nonce ‖ body ‖ tag in one buffer) and its open, 1 MiB.
void envelopeSealOpen(benchmark::State& state) {
  const base::Bytes key(32, 7), body(kBody, 0x5c);
  for (auto _ : state) {
    base::Bytes sealed = net::NetCrypto::seal(key, body);
    std::optional<base::Bytes> opened = net::NetCrypto::open(key, sealed);
    benchmark::DoNotOptimize(opened);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody * 2));
}
BENCHMARK(envelopeSealOpen);

void sealOpenRawEvp(benchmark::State& state) {
  const base::Bytes key(32, 7), nonce(12, 9), aad(17, 1), body(kBody, 0x5c);
  for (auto _ : state) {
    base::Bytes sealed(kBody + 16), opened(kBody);
    int n = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(ctx, EVP_aes_256_gcm(), key.data(), nonce.data(), nullptr);
    EVP_EncryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aad.size()));
    EVP_EncryptUpdate(ctx, sealed.data(), &n, body.data(), static_cast<int>(kBody));
    EVP_EncryptFinal_ex(ctx, sealed.data() + kBody, &n);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, sealed.data() + kBody);
    EVP_DecryptInit_ex2(ctx, EVP_aes_256_gcm(), key.data(), nonce.data(), nullptr);
    EVP_DecryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aad.size()));
    EVP_DecryptUpdate(ctx, opened.data(), &n, sealed.data(), static_cast<int>(kBody));
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, sealed.data() + kBody);
    const bool good = EVP_DecryptFinal_ex(ctx, opened.data() + kBody, &n) == 1;
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(good);
    benchmark::DoNotOptimize(opened);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody * 2));
}
BENCHMARK(sealOpenRawEvp);

void signP256(benchmark::State& state) {
  const net::NetKeys keys = net::NetKeys::generate();
  const base::Bytes message(200, 3);
  for (auto _ : state)
    benchmark::DoNotOptimize(net::NetCrypto::sign(keys, message));
}
BENCHMARK(signP256);

void verifyP256(benchmark::State& state) {
  const net::NetKeys keys = net::NetKeys::generate();
  const base::Bytes message(200, 3);
  const base::Bytes signature = net::NetCrypto::sign(keys, message);
  for (auto _ : state)
    benchmark::DoNotOptimize(net::NetCrypto::verify(keys.publicKey(), message, signature));
}
BENCHMARK(verifyP256);

// The k⁻¹ step of signing alone.
void inverseModOrderP256(benchmark::State& state) {
  const base::Bytes k = crypto::p256::randomScalar();
  for (auto _ : state)
    benchmark::DoNotOptimize(crypto::p256::inverseModOrder(k));
}
BENCHMARK(inverseModOrderP256);

}  // namespace

BENCHMARK_MAIN();
