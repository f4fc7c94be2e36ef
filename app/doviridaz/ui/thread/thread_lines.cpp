#include "app/doviridaz/ui/thread/thread_lines.h"

#include <cstdlib>
#include <ctime>
#include <set>

#include "app/core/words/translated.h"
#include "base/text.h"

namespace doviridaz {

using core::Message;

std::string saidOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

bool isLine(const Message& message) {
  static const std::set<std::string> kinds = {"key",    "background", "group",    "call",
                                              "device", "moved",      "contested"};
  return message.notice && kinds.count(*message.notice) > 0;
}

bool isSettled(const Message& message) {
  static const std::set<std::string> moving = {"sending", "waiting", "failed", "pending_download",
                                               "downloading"};
  return !moving.count(message.state) && !message.notice;
}

bool sameDay(core::Moment a, core::Moment b) {
  auto local = [](core::Moment m) {
    std::time_t t = std::chrono::system_clock::to_time_t(m);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
  };
  const std::tm x = local(a), y = local(b);
  return x.tm_year == y.tm_year && x.tm_mon == y.tm_mon && x.tm_mday == y.tm_mday;
}

bool joins(const Message* neighbour, const Message& message) {
  if (!neighbour || isLine(*neighbour)) return false;
  if (neighbour->outgoing != message.outgoing || neighbour->address != message.address) return false;
  const auto minutes =
      std::chrono::duration_cast<std::chrono::minutes>(neighbour->date - message.date).count();
  return std::llabs(minutes) < 3;
}

namespace {

std::string lastTenDigits(std::string_view address) {
  std::string digits;
  for (char c : address)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (digits.size() > 10) digits = digits.substr(digits.size() - 10);
  return digits;
}

}  // namespace

bool samePerson(std::string_view a, std::string_view b) {
  const std::string digits = lastTenDigits(a);
  if (digits.empty()) return a == b;
  return digits == lastTenDigits(b);
}

LinePlace placeOf(const std::vector<Message>& lines, std::size_t index) {
  LinePlace place;
  const Message& line = lines[index];
  const Message* older = index + 1 < lines.size() ? &lines[index + 1] : nullptr;
  const Message* newer = index > 0 ? &lines[index - 1] : nullptr;
  place.dayHeading = !older || !sameDay(older->date, line.date);
  place.startsGroup = !(joins(older, line) && older && sameDay(older->date, line.date));
  place.endsGroup = !(newer && !isLine(line) && joins(&line, *newer) && sameDay(newer->date, line.date));
  if (line.outgoing && !isLine(line)) {
    bool newestOutgoing = true;
    for (std::size_t i = 0; i < index; ++i)
      if (lines[i].outgoing && !isLine(lines[i])) {
        newestOutgoing = false;
        break;
      }
    place.showsStatus =
        newestOutgoing || line.state == "failed" || line.state == "sending" || line.state == "waiting";
  }
  place.showsTime = !place.showsStatus && place.endsGroup;
  return place;
}

std::string notSentText(const Message& message, bool retriable) {
  std::string text = message.why && !message.why->empty() ? "Not sent: " + *message.why : "Not sent";
  if (retriable) text += ". Tap to try again.";
  return text;
}

std::string statusText(const Message& message, const std::string& time, bool retriable) {
  if (message.state == "sending") return "Sending…";
  if (message.state == "waiting") return "Waiting for your phone";
  if (message.state == "failed") return notSentText(message, retriable);
  if (message.state == "read") return "Read · " + time;
  if (message.state == "delivered") return "Delivered · " + time;
  return "Sent · " + time;
}

std::vector<Message> settledPending(const std::vector<Message>& pending, const std::vector<Message>& loaded,
                                    core::Moment now) {
  std::vector<Message> kept;
  for (const auto& p : pending) {
    const auto age = now - p.date;
    const bool stale = age > (p.parts.empty() ? std::chrono::minutes(2) : std::chrono::minutes(5));
    bool arrived = false;
    for (const auto& m : loaded)
      if (m.outgoing && base::trimmed(m.body) == base::trimmed(p.body) &&
          (p.parts.empty() || !m.parts.empty()) && m.date >= p.date - std::chrono::seconds(60)) {
        arrived = true;
        break;
      }
    if (!stale && !arrived) kept.push_back(p);
  }
  return kept;
}

std::string noticeText(const Message& line, const std::string& name, bool safetyNumber) {
  const std::string notice = line.notice.value_or("");
  if (notice == "group" || notice == "call") return line.body;
  if (notice == "key")
    return line.outgoing ? core::t("You sent your encryption key")
                         : name + core::t(" sent an encryption key");
  if (notice == "background") return name + core::t(" changed the chat background");
  if (notice == "device") {
    char* end = nullptr;
    long n = std::strtol(line.body.c_str(), &end, 10);
    if (line.body.empty() || (end && *end) || n < 1) n = 1;
    std::string text = n == 1 ? core::tf("{name}'s account has a new device", {{"name", name}})
                              : core::tf("{name}'s account has {n} new devices", {{"name", name}, {"n", n}});
    if (safetyNumber) text += ". " + core::t("Press to compare the safety number");
    return text;
  }
  if (notice == "moved")
    return core::tf(
        "{name} started over with new keys. Messages now go to the new ones. Compare the safety number to be "
        "sure "
        "it's {name}.",
        {{"name", name}});
  if (notice == "contested")
    return core::tf(
        "{name}'s old keys were moved twice, to two different new keys. One of them isn't {name}. Check with "
        "{name} in person which is theirs. Until then nothing is sent to either.",
        {{"name", name}});
  return line.body;
}

}  // namespace doviridaz
