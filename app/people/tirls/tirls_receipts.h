#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/net/account/me_store.h"
#include "app/people/tirls/tirls_api.h"
#include "app/people/tirls/tirls_card.h"
#include "base/clock.h"

namespace me {

enum class TirlsCardState { unknown, confirmed, refused };

// The receipts of credit sends this device has seen, kept in the setting "tirls_receipts", and the checks
// that tell a real card from a typed imitation.
class TirlsReceipts : public core::Notifier {
 public:
  static TirlsReceipts& instance();
  explicit TirlsReceipts(base::Clock& clock = base::Clock::current());

  static constexpr std::size_t kMost = 400;
  static constexpr std::int64_t kRetryMs = 60'000;

  // Where receipts are kept; until then they live only for the run.
  void attach(net::MeStore& settings);
  // The client a check asks; the relay in use unless a test gives another.
  std::function<std::shared_ptr<TirlsApi>()> api = [] { return TirlsApi::live(); };

  TirlsCardState stateOf(const TirlsCard& card, const std::string& from, const std::string& to);
  base::Task<bool> check(TirlsCard card, std::string from, std::string to);
  void keep(const TirlsReceipt& receipt);
  const std::vector<std::pair<std::string, std::string>>& _all();

 private:
  static std::string lineOf(const std::string& from, const std::string& to, std::int64_t n);
  void write();

  base::Clock& clock_;
  net::MeStore* settings_ = nullptr;
  std::optional<std::vector<std::pair<std::string, std::string>>> receipts_;
  std::set<std::string> refused_;
  std::map<std::string, std::int64_t> failedAt_;
  std::set<std::string> inFlight_;
};

struct TirlsCardSent {
  TirlsCard card;
  std::int64_t n = 0;
  TirlsReceipt receipt;
  bool written = false;
};

// Sends the credit (once more on "unreachable", with the same receipt id), keeps the receipt and writes
// the card into the chat.
base::Task<TirlsCardSent> sendTirlsCard(std::shared_ptr<TirlsApi> api, std::string id, std::string note,
                                        std::int64_t n, std::string to,
                                        std::function<base::Task<bool>(std::string text)> write);

}  // namespace me
