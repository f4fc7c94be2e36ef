#pragma once

// The credit service's HTTP side: signed POSTs to …/tirls/send and …/tirls/receipt. The signer's P-256 key
// names the account (its network id); the signature covers the label, the method, the path, the time and
// the body's hash; the same signed text again within the time window is a replay.

#include <cstdint>
#include <string>

#include "base/json.h"
#include "relay/accounts/hourly_budget.h"
#include "relay/credit/credit_book.h"
#include "relay/hub/linked_map.h"

namespace relay {

struct CreditRequest {
  std::string method;
  std::string path;            // without the query
  std::string key, time, sig;  // the x-zelko-key, x-zelko-time and x-zelko-sig headers
  std::string body;
};

struct CreditAnswer {
  unsigned status = 200;
  base::OrderedJson body;
};

class CreditDoor {
 public:
  static constexpr std::int64_t kSkewMs = 600'000;
  static constexpr std::int64_t kSendsPerHour = 60;
  static constexpr std::int64_t kAsksPerHour = 600;

  CreditDoor(CreditBook& book, CreditBook::Now now) : book_(book), now_(std::move(now)) {}

  // Whether a path is one of the service's ("/tirls/send", "/tirls/receipt", under any prefix).
  static bool takes(const std::string& path);
  CreditAnswer answer(const CreditRequest& request);

 private:
  CreditBook& book_;
  CreditBook::Now now_;
  LinkedMap<std::string, std::int64_t> taken_;  // key id and hash of a signed text taken lately -> its time
  HourlyBudget sends_{kSendsPerHour};
  HourlyBudget asks_{kAsksPerHour};
};

}  // namespace relay
