#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace net {
class NetKeys;
class NetSigner;
}  // namespace net

namespace services {

enum class ReportReason { spam, harassment, impersonation, illegal, other };

struct ReportReasonInfo {
  ReportReason reason;
  const char* word;
  const char* title;
  const char* description;
};
const std::vector<ReportReasonInfo>& reportReasons();
std::optional<ReportReason> reportReasonOf(std::string_view word);
const char* wordOf(ReportReason reason);

struct ReportedMessage {
  std::string from;
  std::string name;
  std::int64_t at = 0;
  std::string text;
  bool reported = false;
  bool mine = false;

  base::OrderedJson toJson() const;
  static std::optional<ReportedMessage> fromJson(const base::Json& value);
  bool operator==(const ReportedMessage&) const = default;
};

// A report of a person or a message to the app's reviewers: signed by the reporter's key and sealed so
// only the reviewers' private keys open it.
struct AbuseReport {
  std::string kind;  // "message" or "person"
  ReportReason reason = ReportReason::other;
  std::string note;
  std::string whoId, whoUsername, whoName;
  std::string whereKind, whereName;
  std::vector<ReportedMessage> messages;
  std::string by;
  std::int64_t at = 0;
  std::string platform;
  std::string version;

  bool isMessage() const { return kind == "message"; }
  base::OrderedJson toJson() const;
  static std::optional<AbuseReport> fromJson(const base::Json& value);
  bool operator==(const AbuseReport&) const = default;
};

struct OpenedReport {
  AbuseReport report;
  base::Bytes reporterKey;
  bool verified = false;
};

std::vector<ReportedMessage> withContext(const std::vector<ReportedMessage>& messages, int index);
AbuseReport fitReport(AbuseReport report);
std::string reportSignedWords(base::ByteView jsonBytes);
// Fails with "This device's key can't sign a report." or "No review key to seal the report to."
base::Task<std::string> sealReport(AbuseReport report, std::vector<std::string> reviewerKeys,
                                   net::NetSigner& signer);
std::optional<OpenedReport> openReport(std::string_view sealedText, const net::NetKeys& keys);

// The first n UTF-16 code units of a text (a character that would be cut in half is left out).
std::string cutUtf16(std::string_view text, std::size_t units);

inline constexpr std::size_t kReportSizeLimit = 34000;

}  // namespace services
