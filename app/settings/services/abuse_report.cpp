#include "app/settings/services/abuse_report.h"

#include <set>

#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"
#include "app/net/sealing/net_signer.h"
#include "app/settings/services/service_labels.h"
#include "base/failure.h"
#include "base/text.h"

namespace services {
namespace {

constexpr std::size_t kSlot = 93;
constexpr std::size_t kKeyBytes = 33;
constexpr std::size_t kSignatureBytes = 64;

std::string textField(const base::Json& object, const char* key, std::size_t limit) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return "";
  return cutUtf16(found->get<std::string>(), limit);
}

std::size_t sizeOf(const AbuseReport& report) {
  return base::compact(report.toJson()).size();
}

std::string halved(const std::string& text) {
  return cutUtf16(text, base::utf16Length(text) / 2);
}

}  // namespace

const std::vector<ReportReasonInfo>& reportReasons() {
  static const std::vector<ReportReasonInfo> table = {
      {ReportReason::spam, "spam", "Spam", "Unwanted ads, scams or the same message again and again"},
      {ReportReason::harassment, "harassment", "Harassment", "Threats, bullying or hateful words"},
      {ReportReason::impersonation, "impersonation", "Impersonation", "Pretending to be someone they aren't"},
      {ReportReason::illegal, "illegal", "Illegal content", "Something against the law"},
      {ReportReason::other, "other", "Something else", "Say what in the note"},
  };
  return table;
}

std::optional<ReportReason> reportReasonOf(std::string_view word) {
  for (const auto& info : reportReasons())
    if (word == info.word) return info.reason;
  return std::nullopt;
}

const char* wordOf(ReportReason reason) {
  return reportReasons()[static_cast<std::size_t>(reason)].word;
}

std::string cutUtf16(std::string_view text, std::size_t units) {
  std::size_t counted = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t weight = length == 4 ? 2 : 1;
    if (counted + weight > units) break;
    counted += weight;
    at += length;
  }
  return std::string(text.substr(0, std::min(at, text.size())));
}

base::OrderedJson ReportedMessage::toJson() const {
  base::OrderedJson json;
  json["f"] = from;
  json["n"] = name;
  json["a"] = at;
  json["t"] = text;
  if (reported) json["r"] = true;
  if (mine) json["m"] = true;
  return json;
}

std::optional<ReportedMessage> ReportedMessage::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  for (const char* key : {"f", "n", "t"})
    if (!value.contains(key) || !value[key].is_string()) return std::nullopt;
  if (!value.contains("a") || !value["a"].is_number_integer()) return std::nullopt;
  ReportedMessage message;
  message.from = textField(value, "f", 80);
  message.name = textField(value, "n", 80);
  message.at = value["a"].get<std::int64_t>();
  message.text = textField(value, "t", 1000);
  message.reported = base::readTrue(value, "r");
  message.mine = base::readTrue(value, "m");
  return message;
}

base::OrderedJson AbuseReport::toJson() const {
  base::OrderedJson json;
  json["v"] = 1;
  json["k"] = kind;
  json["why"] = wordOf(reason);
  if (!note.empty()) json["note"] = note;
  base::OrderedJson who;
  who["i"] = whoId;
  who["u"] = whoUsername;
  who["n"] = whoName;
  json["who"] = who;
  base::OrderedJson where;
  where["k"] = whereKind;
  where["n"] = whereName;
  json["where"] = where;
  if (!messages.empty()) {
    json["msgs"] = base::OrderedJson::array();
    for (const auto& message : messages)
      json["msgs"].push_back(message.toJson());
  }
  if (!by.empty()) json["by"] = by;
  json["at"] = at;
  if (!platform.empty()) json["p"] = platform;
  if (!version.empty()) json["ver"] = version;
  return json;
}

std::optional<AbuseReport> AbuseReport::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  if (!value.contains("v") || value["v"] != 1) return std::nullopt;
  if (!value.contains("k") || !(value["k"] == "message" || value["k"] == "person")) return std::nullopt;
  if (!value.contains("why") || !value["why"].is_string()) return std::nullopt;
  auto reason = reportReasonOf(value["why"].get<std::string>());
  if (!reason) return std::nullopt;
  if (!value.contains("who") || !value["who"].is_object()) return std::nullopt;
  if (!value.contains("where") || !value["where"].is_object()) return std::nullopt;
  if (!value.contains("at") || !value["at"].is_number_integer()) return std::nullopt;
  AbuseReport report;
  report.kind = value["k"].get<std::string>();
  report.reason = *reason;
  report.note = textField(value, "note", 1000);
  report.whoId = textField(value["who"], "i", 80);
  report.whoUsername = textField(value["who"], "u", 40);
  report.whoName = textField(value["who"], "n", 80);
  report.whereKind = textField(value["where"], "k", 20);
  report.whereName = textField(value["where"], "n", 120);
  if (value.contains("msgs") && value["msgs"].is_array()) {
    const auto& list = value["msgs"];
    for (std::size_t i = 0; i < list.size() && i < 11; ++i)
      if (auto message = ReportedMessage::fromJson(list[i])) report.messages.push_back(*message);
  }
  report.by = textField(value, "by", 40);
  report.at = value["at"].get<std::int64_t>();
  report.platform = textField(value, "p", 20);
  report.version = textField(value, "ver", 40);
  return report;
}

std::vector<ReportedMessage> withContext(const std::vector<ReportedMessage>& messages, int index) {
  const int count = static_cast<int>(messages.size());
  if (index < 0 || index >= count) return {};
  std::vector<ReportedMessage> picked;
  for (int i = std::max(0, index - 5); i < std::min(count, index + 6); ++i) {
    ReportedMessage copy = messages[static_cast<std::size_t>(i)];
    copy.text = cutUtf16(copy.text, 1000);
    copy.reported = i == index;
    picked.push_back(std::move(copy));
  }
  return picked;
}

AbuseReport fitReport(AbuseReport report) {
  while (sizeOf(report) > kReportSizeLimit && report.messages.size() > 1) {
    std::size_t reported = report.messages.size();
    for (std::size_t i = 0; i < report.messages.size(); ++i) {
      if (report.messages[i].reported) {
        reported = i;
        break;
      }
    }
    const bool none = reported == report.messages.size();
    const std::size_t before = none ? 0 : reported;
    const std::size_t after = none ? 0 : report.messages.size() - reported - 1;
    if (none || before >= after) {
      report.messages.erase(report.messages.begin());
    } else {
      report.messages.pop_back();
    }
  }
  while (sizeOf(report) > kReportSizeLimit && base::utf16Length(report.note) > 100)
    report.note = halved(report.note);
  while (sizeOf(report) > kReportSizeLimit && !report.messages.empty() &&
         base::utf16Length(report.messages.front().text) > 100) {
    ReportedMessage first = report.messages.front();
    first.text = halved(first.text);
    report.messages = {first};
  }
  return report;
}

std::string reportSignedWords(base::ByteView jsonBytes) {
  return std::string(labels::kReportSigning) + "\n" + net::NetCrypto::hex(net::NetCrypto::sha256(jsonBytes));
}

base::Task<std::string> sealReport(AbuseReport report, std::vector<std::string> reviewerKeys,
                                   net::NetSigner& signer) {
  const base::Bytes json = base::bytesOf(base::compact(fitReport(std::move(report)).toJson()));
  const std::string words = reportSignedWords(json);
  const base::Bytes signature = co_await signer.sign(base::bytesOf(words));
  const base::Bytes reporterKey = signer.publicKey();
  if (signature.size() != kSignatureBytes || reporterKey.size() != kKeyBytes) {
    throw zelko::Failure("This device's key can't sign a report.");
  }
  const net::NetKeys once = net::NetKeys::generate();
  base::Bytes reportKey = net::NetCrypto::randomBytes(32);

  std::set<std::string> seen;
  std::vector<base::Bytes> slots;
  for (const auto& text : reviewerKeys) {
    if (!seen.insert(text).second || slots.size() >= 255) continue;
    auto key = base::fromBase64(text);
    if (!key) continue;
    auto shared = net::NetCrypto::conversationKey(once, *key);
    if (!shared) continue;
    const base::Bytes wrap = net::NetCrypto::derive(*shared, labels::kReportWrap);
    slots.push_back(base::concat({*key, net::NetCrypto::seal(wrap, reportKey)}));
  }
  if (slots.empty()) throw zelko::Failure("No review key to seal the report to.");

  const base::Bytes body = net::NetCrypto::seal(reportKey, base::concat({signature, reporterKey, json}));
  base::wipe(reportKey);
  base::Bytes sealed = {1};
  sealed.insert(sealed.end(), once.publicKey().begin(), once.publicKey().end());
  sealed.push_back(static_cast<std::uint8_t>(slots.size()));
  for (const auto& slot : slots)
    sealed.insert(sealed.end(), slot.begin(), slot.end());
  sealed.insert(sealed.end(), body.begin(), body.end());
  co_return base::toBase64(sealed);
}

std::optional<OpenedReport> openReport(std::string_view sealedText, const net::NetKeys& keys) {
  try {
    auto bytes = base::fromBase64(sealedText);
    if (!bytes || bytes->size() <= 34 || (*bytes)[0] != 1) return std::nullopt;
    const std::size_t count = (*bytes)[34];
    if (count < 1 || bytes->size() < kSlot * count + 63) return std::nullopt;
    const base::ByteView all(*bytes);
    const base::ByteView onceKey = all.subspan(1, kKeyBytes);
    std::optional<std::size_t> mine;
    for (std::size_t i = 0; i < count; ++i) {
      const base::ByteView recipient = all.subspan(35 + kSlot * i, kKeyBytes);
      if (std::equal(recipient.begin(), recipient.end(), keys.publicKey().begin(), keys.publicKey().end()))
        mine = i;
    }
    if (!mine) return std::nullopt;
    auto shared = net::NetCrypto::conversationKey(keys, onceKey);
    if (!shared) return std::nullopt;
    const base::Bytes wrap = net::NetCrypto::derive(*shared, labels::kReportWrap);
    auto reportKey = net::NetCrypto::open(wrap, all.subspan(35 + kSlot * *mine + kKeyBytes, 60));
    if (!reportKey || reportKey->size() != 32) return std::nullopt;
    auto inner = net::NetCrypto::open(*reportKey, all.subspan(35 + kSlot * count));
    if (!inner || inner->size() <= 98) return std::nullopt;
    const base::ByteView innerView(*inner);
    const base::ByteView signature = innerView.subspan(0, kSignatureBytes);
    const base::ByteView reporter = innerView.subspan(kSignatureBytes, kKeyBytes);
    const base::ByteView json = innerView.subspan(kSignatureBytes + kKeyBytes);
    auto parsed = base::parseJson(base::textOf(json));
    if (!parsed) return std::nullopt;
    auto report = AbuseReport::fromJson(*parsed);
    if (!report) return std::nullopt;
    OpenedReport opened;
    opened.report = std::move(*report);
    opened.reporterKey = base::Bytes(reporter.begin(), reporter.end());
    opened.verified = net::NetCrypto::verify(reporter, base::bytesOf(reportSignedWords(json)), signature);
    return opened;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace services
