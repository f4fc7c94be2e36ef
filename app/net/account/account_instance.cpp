// The app's one account and its one start over, over the network service and the data facade.

#include "app/core/facade/sms.h"
#include "app/net/account/account.h"
#include "app/net/account/recovery.h"
#include "app/net/service/net.h"

namespace net {

SmsAccountPort& Account::instancePort() {
  static SmsAccountPort* port = new SmsAccountPort(core::Sms::instance());
  return *port;
}

AppAccountProfiles& Account::instanceProfiles() {
  static AppAccountProfiles* profiles = new AppAccountProfiles();
  return *profiles;
}

Account& Account::instance() {
  static HubAccountRelay* relay = new HubAccountRelay([] { return Net::instance().hub(); });
  static Account* account = new Account(*relay, instancePort(), instanceProfiles());
  return *account;
}

AppRecoveryWorld& Recovery::world() {
  static AppRecoveryWorld* world = new AppRecoveryWorld();
  return *world;
}

Recovery& Recovery::instance() {
  static Recovery* recovery = [] {
    auto* made = new Recovery(Account::instance(), Account::instancePort(), world());
    made->paired = [] { return core::Sms::instance().paired(); };
    return made;
  }();
  return *recovery;
}

}  // namespace net
