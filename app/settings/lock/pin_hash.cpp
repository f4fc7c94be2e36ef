#include "app/settings/lock/pin_hash.h"

#include <stdexcept>

#include "app/net/sealing/account_crypto.h"

namespace settings {

bool PinHash::valid(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 8) return false;
  for (char c : pin)
    if (c < '0' || c > '9') return false;
  return true;
}

base::Task<base::Bytes> PinHash::of(std::string pin, base::Bytes salt, std::int64_t m, std::int64_t t) {
  // A stored record may carry any parameters; ones that do not fit Argon2's counters fail the check.
  if (m <= 0 || t <= 0 || m > UINT32_MAX || t > UINT32_MAX) throw std::invalid_argument("Argon2 parameters");
  return net::AccountCrypto::passwordKeyAway(std::move(pin), std::move(salt), static_cast<std::uint32_t>(m),
                                             static_cast<std::uint32_t>(t), 1);
}

bool PinHash::same(base::ByteView a, base::ByteView b) {
  if (a.size() != b.size() || a.empty()) return false;
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
  // Keeps the compiler from ending the loop early once a difference is seen.
  volatile std::uint8_t seen = difference;
  return seen == 0;
}

}  // namespace settings
