#pragma once

// The credit service of an account-keeping relay: each network id's balance, badges, owned items and
// packs, the gifts that wait to be shown, and the receipts of sends. A new id starts at zero; only an
// administrator grants. Every change is written (whole, atomically) before it is answered, and a send
// moves the credit and writes its receipt in the one write.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace relay {

struct CreditGift {
  std::string g;
  std::int64_t tirls = 0;
  std::string why;
  std::string badge;
};

struct CreditHolder {
  std::int64_t n = 0;
  std::vector<std::string> special, owned, packs;
  std::string show;
  std::vector<CreditGift> gifts;
};

struct CreditReceipt {
  std::string id, from, to;
  std::int64_t tirls = 0;
  std::int64_t at = 0;

  base::OrderedJson toJson() const;
};

// A send's outcome: the receipt and the sender's balance, or a refusal code and sentence.
struct CreditSent {
  std::optional<CreditReceipt> receipt;
  std::int64_t n = 0;
  std::string error, message;
};

class CreditBook {
 public:
  using Now = std::function<std::int64_t()>;
  static constexpr std::int64_t kMostSend = 100;
  static constexpr std::int64_t kMostGrant = 1'000'000;
  static constexpr std::int64_t kMostBalance = 1'000'000'000;
  static constexpr std::size_t kMostGifts = 100;
  static constexpr std::size_t kMostList = 200;
  static constexpr std::size_t kMostLog = 2'000;

  CreditBook(std::filesystem::path file, Now now);

  const CreditHolder* holder(const std::string& id) const;
  // The credit fields of a directory reply: "n", "special", "show", "owned", "packs".
  void fields(const std::string& id, base::OrderedJson& into) const;
  base::OrderedJson giftsOf(const std::string& id) const;
  void seen(const std::string& id, const std::vector<std::string>& gifts);
  bool show(const std::string& id, const std::string& badge);

  CreditSent send(const std::string& from, const std::string& to, std::int64_t tirls, const std::string& id);
  const CreditReceipt* receipt(const std::string& id) const;

  // Administrator grants; false (nothing changed) when the result would be out of bounds.
  std::optional<std::int64_t> give(const std::string& by, const std::string& to, std::int64_t tirls,
                                   const std::string& why);
  bool mark(const std::string& by, const std::string& what, const std::string& to, const std::string& item,
            bool on);
  const std::deque<base::OrderedJson>& log() const { return log_; }

 private:
  void save();
  void note(const std::string& by, const std::string& what, const std::string& to,
            const base::OrderedJson& detail);
  std::string newGiftId();

  std::filesystem::path file_;
  Now now_;
  std::map<std::string, CreditHolder> holders_;
  std::map<std::string, CreditReceipt> receipts_;
  std::deque<base::OrderedJson> log_;
  std::uint64_t nextGift_ = 1;
};

}  // namespace relay
