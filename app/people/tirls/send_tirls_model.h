#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/people/tirls/tirls_receipts.h"
#include "base/task.h"

namespace me {

// What the send-credit screen shows and does, apart from drawing it: the amount's problem, the texts of
// the send row, and the send with its receipt id kept across a lost answer.
class SendTirlsModel {
 public:
  struct Hooks {
    // The balance now.
    std::function<std::int64_t()> have;
    // Sends n under the receipt id with the note as typed and writes the card.
    std::function<base::Task<TirlsCardSent>(std::string id, std::string note, std::int64_t n)> send;
    // A new receipt id.
    std::function<std::string()> newId = [] { return TirlsCard::newId(); };
  };
  SendTirlsModel(std::string name, Hooks hooks) : name_(std::move(name)), hooks_(std::move(hooks)) {}

  // At most three digits of whatever was typed or pasted.
  static std::string digitsOnly(const std::string& text);

  std::string amountText;
  std::string note;

  std::optional<std::int64_t> amount() const;
  std::optional<std::string> problem() const;
  bool valid() const { return !problem().has_value(); }
  bool sending() const { return sending_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  const std::optional<std::string>& pendingId() const { return pendingId_; }

  std::string haveLine() const;
  std::string rowTitle() const;
  std::string hint() const;
  std::string confirmTitle(std::int64_t n) const;
  std::string confirmChoice(std::int64_t n) const;

  // The toast after a send that moved the credit; none when it failed (the hint then says why).
  struct Sent {
    std::int64_t balance = 0;
    std::string toast;
  };
  base::Task<std::optional<Sent>> send(std::int64_t n);

 private:
  std::string name_;
  Hooks hooks_;
  bool sending_ = false;
  std::optional<std::string> lastError_;
  std::optional<std::string> pendingId_;
  std::int64_t pendingFor_ = 0;
};

}  // namespace me
