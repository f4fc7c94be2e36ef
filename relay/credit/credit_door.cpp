#include "relay/credit/credit_door.h"

#include <algorithm>

#include "base/bytes.h"
#include "relay/hub/hub_crypto.h"

namespace relay {

namespace {

constexpr const char* kLabel = "zelko-tirls v1";
constexpr std::size_t kMostTaken = 200'000;

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isLowerHex(const std::string& text, std::size_t n) {
  return text.size() == n && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

CreditAnswer refused(unsigned status, const std::string& error, const std::string& message) {
  base::OrderedJson body;
  body["ok"] = false;
  body["error"] = error;
  body["message"] = message;
  return CreditAnswer{status, body};
}

}  // namespace

bool CreditDoor::takes(const std::string& path) {
  return endsWith(path, "/tirls/send") || endsWith(path, "/tirls/receipt");
}

CreditAnswer CreditDoor::answer(const CreditRequest& request) {
  if (request.method != "POST") return refused(405, "method", "Credit requests are POSTs.");
  const auto key = base::fromBase64(request.key);
  const auto sig = base::fromBase64(request.sig);
  std::int64_t time = 0;
  const bool timeRead =
      !request.time.empty() && request.time.size() <= 16 &&
      std::all_of(request.time.begin(), request.time.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (timeRead) time = std::stoll(request.time);
  if (!key || !sig || !timeRead || !crypto::isKey(*key))
    return refused(401, "unsigned", "That request isn't signed.");
  const std::string signedText = std::string(kLabel) + "\nPOST\n" + request.path + "\n" + request.time +
                                 "\n" + crypto::sha256Hex(request.body);
  if (!crypto::verify(*key, base::bytesOf(signedText), *sig))
    return refused(401, "unsigned", "That request isn't signed.");
  const std::string me = crypto::nameOf(*key);
  const std::int64_t now = now_();
  if (time > now + kSkewMs || time < now - kSkewMs)
    return refused(401, "stale", "Your clock is off. Set it right and try again.");
  // Several clients of one account may sign in the same millisecond, so a replay is the same signed text
  // again, not an equal time. A replay that got past this (after a restart, say) still moves nothing: a
  // send is kept once under its receipt id.
  const std::string seenKey = me + "|" + crypto::sha256Hex(signedText);
  if (taken_.find(seenKey)) return refused(401, "replay", "That request was already made.");
  taken_.put(seenKey, time);
  while (taken_.size() > kMostTaken || (taken_.size() > 0 && taken_.front().second < now - kSkewMs))
    taken_.popFront();

  const auto body = base::parseJson(request.body);
  if (!body || !body->is_object()) return refused(400, "unreadable", "That request can't be read.");
  try {
    if (endsWith(request.path, "/tirls/receipt")) {
      if (!asks_.take(me, now)) return refused(429, "busy", "Too many requests. Try again in an hour.");
      const std::string id = base::readString(*body, "id");
      base::OrderedJson answer;
      answer["ok"] = true;
      // Only the two ends of a send may see its receipt.
      const CreditReceipt* r = isLowerHex(id, 32) ? book_.receipt(id) : nullptr;
      if (r && (r->from == me || r->to == me)) answer["receipt"] = r->toJson();
      return CreditAnswer{200, answer};
    }
    const std::string to = base::readString(*body, "to"), id = base::readString(*body, "id");
    const auto tirls = base::readInt(*body, "tirls");
    if (!isLowerHex(to, 32) || !isLowerHex(id, 32) || !tirls)
      return refused(400, "unreadable", "That request can't be read.");
    if (!sends_.take(me, now)) return refused(429, "busy", "Too many sends. Try again in an hour.");
    const CreditSent sent = book_.send(me, to, *tirls, id);
    if (!sent.receipt) {
      auto answer = refused(200, sent.error, sent.message);
      answer.body["n"] = sent.n;
      return answer;
    }
    base::OrderedJson answer;
    answer["ok"] = true;
    answer["n"] = sent.n;
    answer["receipt"] = sent.receipt->toJson();
    return CreditAnswer{200, answer};
  } catch (const std::exception&) {
    return refused(503, "unkept", "The relay couldn't keep that. Try again later.");
  }
}

}  // namespace relay
