#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/net/sealing/net_signer.h"
#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// The signed statement that an identity was replaced: signed by the old key, countersigned by the new, so
// only someone holding both can make it.
struct MoveStatement {
  std::string oldId;
  base::Bytes oldKey;
  std::string newId;
  base::Bytes newKey;
  std::int64_t t = 0;
  std::string device;
  base::Bytes oldSig;
  base::Bytes newSig;

  // Throws std::invalid_argument for a move to the same identity or a device id that is not 32 hex.
  static base::Task<MoveStatement> make(std::shared_ptr<NetSigner> oldSigner,
                                        std::shared_ptr<NetSigner> newSigner, std::string device,
                                        std::int64_t now);
  // Nothing, without a reason, for anything that is not a valid move (of forOld, when given).
  static std::optional<MoveStatement> check(const base::Json& json, std::int64_t now,
                                            const std::optional<std::string>& forOld = std::nullopt);

  base::OrderedJson toJson() const;
  base::Bytes signedBytes() const;
  base::Bytes countersignedBytes() const;
  std::string oldKeyHex() const;
  std::string newKeyHex() const;
};

}  // namespace net
