#include "relay/wire/hub_wire.h"

#include <openssl/evp.h>

#include <algorithm>

namespace relay::wire {
namespace {

void append(base::Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}
void append(base::Bytes& out, base::ByteView bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendBigEndian(base::Bytes& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendSized(base::Bytes& out, std::string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  out.push_back(static_cast<std::uint8_t>(n));
  append(out, text.substr(0, n));
}

bool isBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

base::Bytes signedV1(base::ByteView challenge) {
  base::Bytes out;
  append(out, kHubSignInV1);
  append(out, challenge);
  return out;
}

base::Bytes signedV2(std::string_view host, base::ByteView challenge) {
  base::Bytes out;
  append(out, kHubSignInV2);
  appendSized(out, host);
  append(out, challenge);
  return out;
}

base::OrderedJson homeRecordJson(const HomeRecordFields& record) {
  base::OrderedJson json;
  json["v"] = 1;
  json["a"] = record.account;
  json["k"] = base::toBase64(record.key);
  json["h"] = record.addresses;
  json["n"] = record.serial;
  json["t"] = record.time;
  json["s"] = base::toBase64(record.signature);
  return json;
}

base::Bytes homeRecordSignedBytes(std::string_view account, const std::vector<std::string>& addresses,
                                  std::uint32_t serial, std::int64_t time) {
  base::Bytes out;
  append(out, kHomeRecord);
  append(out, base::fromHex(account).value_or(base::Bytes{}));
  appendBigEndian(out, serial, 4);
  appendBigEndian(out, static_cast<std::uint64_t>(time), 8);
  out.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(addresses.size(), 255)));
  for (const auto& address : addresses)
    appendSized(out, address);
  return out;
}

base::Bytes moveSignedBytes(std::string_view device, std::string_view newId, base::ByteView newKey,
                            std::string_view oldId, base::ByteView oldKey, std::int64_t time) {
  base::Bytes out;
  append(out, kMoveStatement);
  append(out, base::fromHex(oldId).value_or(base::Bytes{}));
  append(out, oldKey);
  append(out, base::fromHex(newId).value_or(base::Bytes{}));
  append(out, newKey);
  appendBigEndian(out, static_cast<std::uint64_t>(time), 8);
  appendSized(out, device);
  return out;
}

base::Bytes moveCountersignedBytes(base::ByteView signedBytes, base::ByteView oldSignature) {
  base::Bytes out(signedBytes.begin(), signedBytes.end());
  append(out, oldSignature);
  return out;
}

base::Bytes adminGrantMessage(std::string_view ownerKeyHex, std::string_view id) {
  base::Bytes out;
  append(out, kAdminGrant);
  append(out, ownerKeyHex);
  out.push_back('|');
  append(out, id);
  return out;
}

std::string tidyHandle(std::string_view name) {
  std::size_t begin = 0, end = name.size();
  while (begin < end && isBlank(static_cast<unsigned char>(name[begin])))
    ++begin;
  while (end > begin && isBlank(static_cast<unsigned char>(name[end - 1])))
    --end;
  std::string out(name.substr(begin, end - begin));
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  const std::size_t at = out.find_first_not_of('@');
  return at == std::string::npos ? std::string() : out.substr(at);
}

std::string ownedRoomName(std::string_view label, base::ByteView base, base::ByteView owner) {
  const base::Bytes input = base::concat({base::bytesOf(label), base, owner});
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
  return base::toHex(base::ByteView(digest, 16));
}

}  // namespace relay::wire
