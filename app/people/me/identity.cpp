#include "app/people/me/identity.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include "app/net/sealing/net_crypto.h"

namespace me {
namespace {

constexpr std::string_view kAlphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr std::string_view kProofLabel = "zelko-proof v1";

std::string unifyLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string trimEnds(const std::string& line) {
  std::size_t from = 0, to = line.size();
  while (from < to && (line[from] == ' ' || line[from] == '\t'))
    ++from;
  while (to > from && (line[to - 1] == ' ' || line[to - 1] == '\t'))
    --to;
  return line.substr(from, to - from);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t nl = text.find('\n', from);
    out.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    out += (i ? "\n" : "") + lines[i];
  return out;
}

std::size_t pointsOf(const std::string& text) {
  return g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)
             ? static_cast<std::size_t>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())))
             : text.size();
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool timeShape(const std::string& t) {
  if (t.size() != 20) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char want = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : i == 19 ? 'Z' : '0';
    if (want == '0' ? !(t[i] >= '0' && t[i] <= '9') : t[i] != want) return false;
  }
  return true;
}

// A time text of the right shape, with fields out of range carried into the larger ones.
std::int64_t secondsOf(const std::string& t) {
  auto num = [&](std::size_t at, std::size_t len) { return std::stoll(t.substr(at, len)); };
  std::int64_t year = num(0, 4), month = num(5, 2);
  const std::int64_t months = year * 12 + (month - 1);
  year = months >= 0 ? months / 12 : -((-months + 11) / 12);
  month = months - year * 12 + 1;
  const std::int64_t days = daysFromCivil(year, month, 1) + num(8, 2) - 1;
  return days * 86'400 + num(11, 2) * 3600 + num(14, 2) * 60 + num(17, 2);
}

ProofCheck bad(std::string why, std::string did = {}, std::optional<base::Bytes> key = std::nullopt,
               std::string statement = {}, std::optional<std::int64_t> signedAt = std::nullopt) {
  return ProofCheck{false, std::move(did), std::move(key), std::move(statement), signedAt, std::move(why)};
}

}  // namespace

std::string Base58::encode(base::ByteView bytes) {
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0)
    ++zeros;
  std::vector<std::uint8_t> number(bytes.begin() + static_cast<std::ptrdiff_t>(zeros), bytes.end());
  std::string digits;
  while (!number.empty()) {
    std::vector<std::uint8_t> quotient;
    unsigned remainder = 0;
    for (const std::uint8_t b : number) {
      const unsigned value = remainder * 256 + b;
      const unsigned q = value / 58;
      remainder = value % 58;
      if (!quotient.empty() || q != 0) quotient.push_back(static_cast<std::uint8_t>(q));
    }
    digits += kAlphabet[remainder];
    number = std::move(quotient);
  }
  std::reverse(digits.begin(), digits.end());
  return std::string(zeros, '1') + digits;
}

std::optional<base::Bytes> Base58::decode(const std::string& text) {
  std::size_t ones = 0;
  while (ones < text.size() && text[ones] == '1')
    ++ones;
  std::vector<std::uint8_t> number;  // big-endian, no leading zeros
  for (const char c : text) {
    const auto index = kAlphabet.find(c);
    if (index == std::string_view::npos) return std::nullopt;
    unsigned carry = static_cast<unsigned>(index);
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
      const unsigned value = *it * 58u + carry;
      *it = static_cast<std::uint8_t>(value & 0xff);
      carry = value >> 8;
    }
    while (carry) {
      number.insert(number.begin(), static_cast<std::uint8_t>(carry & 0xff));
      carry >>= 8;
    }
  }
  base::Bytes out(ones, 0);
  out.insert(out.end(), number.begin(), number.end());
  return out;
}

std::string Did::ofKey(base::ByteView key) {
  if (key.size() != 33 || (key[0] != 2 && key[0] != 3))
    throw std::invalid_argument("not a compressed P-256 key");
  base::Bytes bytes = {0x80, 0x24};
  bytes.insert(bytes.end(), key.begin(), key.end());
  return "did:key:z" + Base58::encode(bytes);
}

std::optional<base::Bytes> Did::keyOf(const std::string& given) {
  const auto first = given.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const std::string text = given.substr(first, given.find_last_not_of(" \t\r\n") - first + 1);
  if (text.rfind("did:key:z", 0) != 0) return std::nullopt;
  const auto bytes = Base58::decode(text.substr(9));
  if (!bytes || bytes->size() != 35 || (*bytes)[0] != 0x80 || (*bytes)[1] != 0x24 ||
      ((*bytes)[2] != 2 && (*bytes)[2] != 3))
    return std::nullopt;
  return base::Bytes(bytes->begin() + 2, bytes->end());
}

std::string Did::shortForm(const std::string& text) {
  if (text.size() < 29) return text;
  return text.substr(0, 18) + "…" + text.substr(text.size() - 6);
}

std::string Proof::tidy(const std::string& text) {
  auto lines = linesOf(unifyLineEnds(text));
  for (auto& line : lines)
    line = trimEnds(line);
  std::size_t from = 0, to = lines.size();
  while (from < to && lines[from].empty())
    ++from;
  while (to > from && lines[to - 1].empty())
    --to;
  return joined(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                         lines.begin() + static_cast<std::ptrdiff_t>(to)));
}

std::optional<std::string> Proof::refuse(const std::string& statement) {
  const std::string tidied = tidy(statement);
  if (tidied.empty()) return "Write what you want to say first.";
  const std::size_t count = pointsOf(tidied);
  if (count > kMostPoints)
    return "That is " + std::to_string(count) + " characters. A statement is 280 at most.";
  if (tidied.find(kBegin) != std::string::npos || tidied.find(kEnd) != std::string::npos)
    return "A statement can't hold the lines that start and end a proof.";
  return std::nullopt;
}

base::Bytes Proof::signedBytes(const std::string& did, const std::string& time,
                               const std::string& statement) {
  return base::bytesOf(std::string(kProofLabel) + "\n" + did + "\n" + time + "\n" + statement);
}

std::string Proof::timeOf(std::int64_t seconds) {
  GDateTime* at = g_date_time_new_from_unix_utc(seconds);
  if (!at) return {};
  gchar* text = g_date_time_format(at, "%Y-%m-%dT%H:%M:%SZ");
  std::string out = text ? text : "";
  g_free(text);
  g_date_time_unref(at);
  return out;
}

base::Task<std::string> Proof::make(std::string statement, base::Bytes key, Signer signer,
                                    std::int64_t nowSeconds) {
  if (const auto refusal = refuse(statement)) throw std::invalid_argument(*refusal);
  const std::string tidied = tidy(statement);
  const std::string did = Did::ofKey(key);
  const std::string time = timeOf(nowSeconds);
  base::Task<base::Bytes> signing = signer(signedBytes(did, time, tidied));
  const base::Bytes signature = co_await signing;
  std::string encoded = base::toBase64Url(signature);
  std::erase(encoded, '=');
  co_return joined({kBegin, "Account: " + did, "Signed: " + time, "Signature: " + encoded, "", tidied, kEnd});
}

ProofCheck Proof::check(const std::string& pasted) {
  try {
    const std::string text = unifyLineEnds(pasted);
    const auto begin = text.find(kBegin);
    const auto end = begin == std::string::npos ? std::string::npos : text.find(kEnd, begin + kBegin.size());
    if (end == std::string::npos)
      return bad("No proof found. Paste the whole block, from its BEGIN line to its END line.");
    const std::string block = text.substr(begin, end + kEnd.size() - begin);
    if (pointsOf(block) > kMostBlock) return bad("That is too long to be a proof.");
    auto lines = linesOf(text.substr(begin + kBegin.size(), end - begin - kBegin.size()));
    for (auto& line : lines)
      line = trimEnds(line);
    std::size_t at = 0;
    while (at < lines.size() && lines[at].empty())
      ++at;
    std::map<std::string, std::string> header;
    for (; at < lines.size() && !lines[at].empty(); ++at) {
      const auto colon = lines[at].find(':');
      if (colon == std::string::npos)
        return bad("The proof's lines were changed: \"" + lines[at] + "\" isn't one of them.");
      std::string key = trimEnds(lines[at].substr(0, colon));
      for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      header[key] = trimEnds(lines[at].substr(colon + 1));
    }
    const std::string statement = at < lines.size()
                                      ? tidy(joined(std::vector<std::string>(
                                            lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end())))
                                      : std::string();
    const std::string did = header.contains("account") ? header["account"] : std::string();
    const auto key = Did::keyOf(did);
    const std::string time = header.contains("signed") ? header["signed"] : std::string();
    std::optional<std::int64_t> signedAt;
    if (timeShape(time)) signedAt = secondsOf(time);
    if (!key) return bad("The account it names isn't one this app can read.", did, std::nullopt, statement);
    std::string signature = header.contains("signature") ? header["signature"] : std::string();
    for (char& c : signature) {
      if (c == '+') c = '-';
      if (c == '/') c = '_';
    }
    const bool shaped = signature.size() == 86 && std::all_of(signature.begin(), signature.end(), [](char c) {
                          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                 c == '_' || c == '-';
                        });
    const auto bytes = shaped ? base::fromBase64Url(signature + "==") : std::nullopt;
    if (!bytes || bytes->size() != 64 || !signedAt)
      return bad("Part of the proof is missing or was changed.", did, key, statement, signedAt);
    if (!net::NetCrypto::verify(*key, signedBytes(did, time, statement), *bytes))
      return bad(
          "The signature doesn't match: the words, the time or the account were changed, or it was never "
          "signed by "
          "that account.",
          did, key, statement, signedAt);
    return ProofCheck{true, did, key, statement, signedAt, ""};
  } catch (const std::exception&) {
    return bad("Part of the proof is missing or was changed.");
  }
}

}  // namespace me
