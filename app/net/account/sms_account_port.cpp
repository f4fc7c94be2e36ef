#include "app/core/facade/sms.h"
#include "app/net/account/account_error.h"
#include "app/net/account/account_port.h"

namespace net {

void SmsAccountPort::own() const {
  if (sms_.paired() && !(adopted && adopted()))
    throw AccountError("This computer hasn't become the same you as your phone yet.");
}

base::Task<std::optional<std::string>> SmsAccountPort::secretRead(std::string name) {
  own();
  co_return co_await sms_.secretRead(std::move(name));
}

base::Task<void> SmsAccountPort::secretKeep(std::string name, std::string value) {
  own();
  co_await sms_.secretKeep(std::move(name), std::move(value));
}

base::Task<base::Bytes> SmsAccountPort::identityExport() {
  own();
  co_return co_await sms_.identityExport();
}

base::Task<void> SmsAccountPort::identityImport(base::Bytes scalar, base::Bytes publicKey) {
  own();
  co_await sms_.identityImport(std::move(scalar), std::move(publicKey));
}

base::Task<bool> SmsAccountPort::identityForget() {
  try {
    co_return co_await sms_.identityForget();
  } catch (...) {
    co_return false;
  }
}

base::Task<void> SmsAccountPort::wipeHere(std::string note) {
  std::optional<std::string> kept;
  if (!note.empty()) kept = note;
  co_await sms_.wipeHere(std::move(kept));
}

base::Task<bool> SmsAccountPort::restart() {
  own();
  try {
    co_return co_await sms_.restartApp();
  } catch (...) {
    co_return false;
  }
}

}  // namespace net
