#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/net/sealing/net_signer.h"
#include "base/clock.h"
#include "base/failure.h"
#include "base/json.h"
#include "base/task.h"

namespace me {

struct TirlsCard;

// A failed credit request: a short code and the sentence for the user.
class TirlsSendError : public zelko::Failure {
 public:
  TirlsSendError(std::string code, const std::string& message)
      : zelko::Failure(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }
  std::string message() const { return what(); }

 private:
  std::string code_;
};

// The credit service's record of one send.
struct TirlsReceipt {
  std::string id;
  std::string from;
  std::string to;
  std::int64_t n = 0;
  bool operator==(const TirlsReceipt&) const = default;

  static std::optional<TirlsReceipt> of(const base::Json& value);
  bool agrees(const TirlsCard& card, const std::string& fromId, const std::string& toId) const;
};

struct TirlsSent {
  std::int64_t n = 0;
  TirlsReceipt receipt;
};

// The address of one credit operation under a relay's address.
std::string tirlsUrlFor(const std::string& base, const std::string& op);

// The signed client of the relay's credit service.
class TirlsApi {
 public:
  TirlsApi(std::string base, std::shared_ptr<net::NetSigner> signer,
           base::Clock& clock = base::Clock::current());
  // A client for the relay in use, signing with its carrier's identity.
  static std::shared_ptr<TirlsApi> live();

  static constexpr std::size_t kMostAnswer = 16'384;

  base::Task<TirlsSent> send(std::string id, std::int64_t n, std::string to);
  base::Task<std::optional<TirlsReceipt>> receipt(std::string id);
  std::string me() const { return signer_ ? signer_->id() : std::string(); }
  const std::string& base() const { return base_; }

  base::Task<base::Json> _ask(std::string op, base::OrderedJson body);
  // The time of the next signed request: now, or one past the last when that is not earlier.
  std::int64_t _nextTime();

 private:
  std::string base_;
  std::shared_ptr<net::NetSigner> signer_;
  base::Clock& clock_;
  std::int64_t last_ = 0;
};

}  // namespace me
