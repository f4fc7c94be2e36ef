#pragma once

// The C interface of libzelko_p2p. Callers own every buffer; each must have exactly the size named beside it.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZELKO_EXPORT __attribute__((visibility("default")))

// seed: 64 bytes (d then z); ek: 1184 bytes out; dk: 2400 bytes out.
// 0 done; -2 a pointer is null; -6 internal failure.
ZELKO_EXPORT int32_t zelko_mlkem768_keypair(const uint8_t* seed, uint8_t* ek, uint8_t* dk);

// ek: 1184 bytes; m: 32 bytes of randomness; ct: 1088 bytes out; ss: 32 bytes out.
// 0 done; -1 the key fails its check (outputs are zero); -2 a pointer is null; -6 internal failure.
ZELKO_EXPORT int32_t zelko_mlkem768_encaps(const uint8_t* ek, const uint8_t* m, uint8_t* ct, uint8_t* ss);

// dk: 2400 bytes; ct: 1088 bytes; ss: 32 bytes out.
// 0 done (a changed ciphertext yields the rejection secret); -1 the key fails its check (ss is zero);
// -2 a pointer is null; -6 internal failure (ss is zero).
ZELKO_EXPORT int32_t zelko_mlkem768_decaps(const uint8_t* dk, const uint8_t* ct, uint8_t* ss);

#ifdef __cplusplus
}
#endif
