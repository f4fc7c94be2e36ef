#pragma once

#include <memory>
#include <optional>

#include "base/json.h"
#include "base/task.h"

namespace core {

class Sms;

// Where the opened "kept" blob of the own profile comes from. Until the own profile is built there is
// none, and no blob is ever found.
class KeptBlobSource {
 public:
  virtual ~KeptBlobSource() = default;
  // The opened blob, or none when the relay keeps none.
  virtual base::Task<std::optional<base::Json>> kept() = 0;
};

// Brings the hidden threads and hidden messages kept with the account back to the phone's own lists.
class KeptLists {
 public:
  static KeptLists& instance();
  explicit KeptLists(Sms& sms, std::shared_ptr<KeptBlobSource> source = nullptr);

  void setSource(std::shared_ptr<KeptBlobSource> source) { source_ = std::move(source); }
  bool hasSource() const { return source_ != nullptr; }
  // A pull has fetched the blob at least once, whether or not one was there.
  bool pulled() const { return pulled_; }

  // True when the phone took lists from the blob. Fails with ShapeError when the blob's lists have the
  // wrong types; the caller turns any failure into false.
  base::Task<bool> pull();

 private:
  Sms& sms_;
  std::shared_ptr<KeptBlobSource> source_;
  bool pulled_ = false;
};

}  // namespace core
