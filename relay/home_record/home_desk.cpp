#include "relay/home_record/home_desk.h"

#include "base/bytes.h"
#include "relay/home_record/relay_home_record.h"

namespace relay {

bool HomeDesk::takes(const base::Json& message) {
  if (!message.is_object() || !message.contains("dir") || !message["dir"].is_string()) return false;
  const auto& dir = message["dir"].get_ref<const std::string&>();
  return dir == "home" || dir == "home?";
}

bool HomeDesk::take(Count& count, std::int64_t now, std::int64_t window, std::int64_t most) {
  if (now - count.start >= window) count = {now, 0};
  if (count.n >= most) return false;
  ++count.n;
  return true;
}

std::string HomeDesk::takeRecord(const base::Json& value, const std::string& source, bool byOwner,
                                 std::int64_t perHour) {
  if (!value.is_object()) return "shape";
  const std::int64_t now = clock_.now();
  // A record the book already holds costs no signature check.
  if (value.contains("a") && value["a"].is_string() && value.contains("n") &&
      value["n"].is_number_integer() && value.contains("s") && value["s"].is_string() &&
      value["s"].get_ref<const std::string&>().size() <= 128) {
    const std::string account = value["a"].get<std::string>();
    if (auto signature = base::fromBase64(value["s"].get<std::string>())) {
      const auto serial = value["n"].get<std::int64_t>();
      if (serial > 0 && serial <= 0xFFFFFFFFLL &&
          book_.holds(account, static_cast<std::uint32_t>(serial), *signature)) {
        if (byOwner && account == source) {
          if (auto held = book_.of(account)) book_.keep(*held, true);
        }
        return "held";
      }
    }
  }
  const HomeRecordRead unchecked = RelayHomeRecord::read(value, now, false);
  if (!unchecked.record) return unchecked.error;
  const RelayHomeRecord& record = *unchecked.record;
  if (record.time() > now + RelayHomeRecord::kFutureSlackMs) return "future";
  if (auto held = book_.of(record.account());
      held && !record.newerThan(*held) && !(byOwner && record.account() == source))
    return "held";
  // Every take is tried on copies and kept only when all three allow it, so a refused one is given back.
  Checks checks = checks_.take(source).value_or(Checks{});
  Checks trial = checks;
  Count wide = relayWide_;
  const std::int64_t perSecond = perHour <= kOwnPerHour ? 5 : 10;
  const bool ok = take(trial.hour, now, 3'600'000, perHour) && take(trial.second, now, 1'000, perSecond) &&
                  take(wide, now, 1'000, kRelayPerSecond);
  if (ok) {
    checks = trial;
    relayWide_ = wide;
  }
  checks_.put(source, checks);
  while (checks_.size() > kMostSources)
    checks_.popFront();
  if (!ok) return "busy";
  const HomeRecordRead read = RelayHomeRecord::read(value, now, true);
  if (!read.record) return read.error;
  const bool newest = book_.keep(*read.record, byOwner && read.record->account() == source);
  book_.save();
  return newest ? "kept" : "held";
}

std::optional<base::OrderedJson> HomeDesk::said(const std::string& clientId, const base::Json& message) {
  if (!takes(message)) return std::nullopt;
  const std::string dir = message["dir"].get<std::string>();
  base::OrderedJson answer = base::OrderedJson::object();
  answer["dir"] = dir;
  if (dir == "home?") {
    const std::string asked =
        message.contains("a") && message["a"].is_string() ? message["a"].get<std::string>() : "";
    answer["a"] = asked;
    std::optional<RelayHomeRecord> held;
    if (asked == clientId) held = book_.of(asked);
    if (held)
      answer["rec"] = held->toJson();
    else
      answer["none"] = true;
    return answer;
  }
  const base::Json record = message.contains("rec") ? message["rec"] : base::Json();
  std::optional<std::string> account;
  if (record.is_object() && record.contains("a") && record["a"].is_string())
    account = record["a"].get<std::string>();
  if (account) answer["a"] = *account;
  const std::string result = takeRecord(record, clientId, true);
  if (result == "kept" || result == "held") {
    if (auto held = account ? book_.of(*account) : std::nullopt) {
      answer["ok"] = true;
      answer["n"] = held->serial();
      return answer;
    }
    answer["ok"] = false;
    answer["err"] = "bad";
    return answer;
  }
  answer["ok"] = false;
  answer["err"] = result == "busy" || result == "old" ? result : "bad";
  return answer;
}

}  // namespace relay
