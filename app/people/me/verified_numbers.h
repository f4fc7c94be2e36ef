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
#include "app/people/me/me.h"
#include "base/clock.h"
#include "base/task.h"

namespace me {

// Whose phone number the directory has verified, by person id and by username: answers at once from what
// it knows and asks for the rest in batches, one per turn of the loop. Nothing is saved.
class VerifiedNumbers : public core::Notifier {
 public:
  using Answer = Verified;
  using Lookup =
      std::function<base::Task<Answer>(std::vector<std::string> ids, std::vector<std::string> names)>;

  static VerifiedNumbers& instance();
  explicit VerifiedNumbers(Lookup lookup, base::Clock& clock = base::Clock::current());
  ~VerifiedNumbers() override;

  static constexpr std::int64_t kFreshMs = 1'800'000;
  static constexpr std::int64_t kPauseMs = 30'000;
  static constexpr std::size_t kBatch = 64;

  std::optional<bool> of(const std::string& id, const std::string& name = {});
  // Whether the user's own number is verified: the profile holds a linked phone number.
  static bool mine();

  void _want(const std::vector<std::string>& ids, const std::vector<std::string>& names);
  base::Task<void> _askNow();
  std::optional<bool> _fresh(const std::string& key) const;

 private:
  struct Record {
    std::int64_t at = 0;
    bool yes = false;
  };
  void schedule();

  Lookup lookup_;
  base::Clock& clock_;
  std::unique_ptr<base::Lifetime> lifetime_;
  std::map<std::string, Record> answers_;
  std::vector<std::string> pendingIds_;
  std::vector<std::string> pendingNames_;
  bool asking_ = false;
  std::optional<std::int64_t> failedAt_;
};

}  // namespace me
