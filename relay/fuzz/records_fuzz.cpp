// Signed records that come from other accounts and relays: home records, their relay addresses and identity
// moves, read at a time the input chooses, with and without their signatures checked. A record that reads
// must read again from its own JSON.
#include <cstdlib>

#include "base/json.h"
#include "relay/fuzz/fuzz_input.h"
#include "relay/home_record/relay_home_record.h"
#include "relay/move/relay_move_statement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  relay::fuzzing::FuzzInput in(data, size);
  const bool verify = in.byte() & 1;
  // Around the present: the input moves "now" by up to about 18 hours either way.
  const std::int64_t now = 1'700'000'000'000 + (std::int64_t{in.twoBytes()} - 32768) * 2'000'000;
  const std::string address = in.text();
  (void)relay::canonicalHub(address);
  (void)relay::HomeAddress::parse(address);

  const base::Bytes rest = in.rest();
  const auto json =
      base::parseJson(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  if (!json) return 0;
  const auto home = relay::RelayHomeRecord::read(*json, now, verify);
  if (home.record) {
    (void)home.record->addresses();
    const auto again =
        relay::RelayHomeRecord::read(base::Json::parse(home.record->toJson().dump()), now, false);
    if (!again.record || relay::RelayHomeRecord::order(*again.record, *home.record) != 0) std::abort();
  }
  if (const auto move = relay::RelayMoveStatement::read(*json, now, verify)) {
    if (!relay::RelayMoveStatement::read(base::Json::parse(move->json().dump()), now, false)) std::abort();
    if (!move->sameAs(*json)) std::abort();
  }
  return 0;
}
