#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/task.h"

namespace core {
class Sms;
}

namespace net {

// The account's door to the platform: secrets, the network identity, wiping and restarting.
class AccountPort {
 public:
  virtual ~AccountPort() = default;
  virtual base::Task<std::optional<std::string>> secretRead(std::string name) = 0;
  // Keeping the empty text clears the item.
  virtual base::Task<void> secretKeep(std::string name, std::string value) = 0;
  virtual base::Task<base::Bytes> identityExport() = 0;
  virtual base::Task<void> identityImport(base::Bytes scalar, base::Bytes publicKey) = 0;
  virtual base::Task<bool> identityForget() = 0;
  virtual base::Task<void> wipeHere(std::string note) = 0;
  virtual base::Task<bool> restart() = 0;
};

// The port over the data facade. A desktop that works through a paired phone may touch secrets and the
// identity only once it has become the phone's own device.
class SmsAccountPort : public AccountPort {
 public:
  explicit SmsAccountPort(core::Sms& sms) : sms_(sms) {}

  base::Task<std::optional<std::string>> secretRead(std::string name) override;
  base::Task<void> secretKeep(std::string name, std::string value) override;
  base::Task<base::Bytes> identityExport() override;
  base::Task<void> identityImport(base::Bytes scalar, base::Bytes publicKey) override;
  base::Task<bool> identityForget() override;
  base::Task<void> wipeHere(std::string note) override;
  base::Task<bool> restart() override;

  // Whether the desktop's backend is that of a computer adopted as its phone's own device; the pairing
  // service fills it. Until then a paired desktop is not one.
  std::function<bool()> adopted;

 private:
  void own() const;
  core::Sms& sms_;
};

}  // namespace net
