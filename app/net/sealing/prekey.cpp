#include "app/net/sealing/prekey.h"

#include "app/net/sealing/net_crypto.h"
#include "crypto/wipe_on_exit.h"

namespace net {

Prekey::Prekey(std::string id, NetKeys keys, std::int64_t made, std::optional<base::Bytes> seed)
    : id_(std::move(id)), keys_(std::move(keys)), made_(made), seed_(std::move(seed)) {}

Prekey::~Prekey() {
  if (seed_) base::wipe(*seed_);
}

const MlKemKeyPair* Prekey::kem(const MlKem768& kem) const {
  if (!seed_) return nullptr;
  if (!kem_) {
    kem_ =
        std::shared_ptr<MlKemKeyPair>(new MlKemKeyPair(kem.keyPairFromSeed(*seed_)), [](MlKemKeyPair* pair) {
          base::wipe(pair->dk);
          delete pair;
        });
  }
  return kem_.get();
}

base::Json Prekey::toJson() const {
  // The hex texts are secrets too: the copies made here are wiped, only the JSON handed back keeps them.
  std::string scalarHex = NetCrypto::hex(keys_.scalar());
  const crypto::WipeOnExit scalarHexGone(scalarHex);
  base::Json json = {{"i", id_}, {"s", scalarHex}, {"m", made_}};
  if (seed_) {
    std::string seedHex = NetCrypto::hex(*seed_);
    const crypto::WipeOnExit seedHexGone(seedHex);
    json["q"] = seedHex;
  }
  return json;
}

std::optional<Prekey> Prekey::fromJson(const base::Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto id = json.find("i");
  const auto scalar = json.find("s");
  const auto made = json.find("m");
  if (id == json.end() || !id->is_string() || scalar == json.end() || !scalar->is_string() ||
      scalar->get_ref<const std::string&>().size() != 64 || made == json.end() ||
      !made->is_number_integer()) {
    return std::nullopt;
  }
  // The secrets are read in place, never copied as text, and every byte copy is wiped on every way out.
  std::string idText = id->get<std::string>();
  auto scalarBytes = base::fromHex(scalar->get_ref<const std::string&>());
  if (!scalarBytes) return std::nullopt;
  const crypto::WipeOnExit scalarBytesGone(*scalarBytes);
  std::optional<NetKeys> keys;
  try {
    keys.emplace(NetKeys::fromScalar(*scalarBytes));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::optional<base::Bytes> seed;
  if (const auto q = json.find("q");
      q != json.end() && q->is_string() && q->get_ref<const std::string&>().size() == 128) {
    seed = base::fromHex(q->get_ref<const std::string&>());
  }
  // Moving the seed and the keys in cannot throw, so nothing is left behind unwiped from here on.
  return Prekey(std::move(idText), std::move(*keys), made->get<std::int64_t>(), std::move(seed));
}

}  // namespace net
