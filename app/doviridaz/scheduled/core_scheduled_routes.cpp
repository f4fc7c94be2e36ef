#include "app/core/facade/sms.h"
#include "app/doviridaz/scheduled/scheduled_routes.h"

namespace doviridaz {
namespace {

class CoreRoutes : public ScheduledRoutes {
 public:
  bool phoneLinked() const override { return core::Sms::instance().paired(); }
  base::Task<bool> friendText(std::string, std::string) override { co_return false; }
  base::Task<void> smsText(std::vector<std::string> addresses, std::string text) override {
    co_await core::Sms::instance().send(std::move(addresses), std::move(text));
  }
  base::Task<bool> groupText(std::string, std::string) override { co_return false; }
  base::Task<std::optional<bool>> inboxText(std::string, std::string, std::string) override {
    co_return std::nullopt;
  }
  base::Task<bool> spaceText(std::string, std::string) override { co_return false; }
};

}  // namespace

ScheduledRoutes& coreScheduledRoutes() {
  static CoreRoutes routes;
  return routes;
}

}  // namespace doviridaz
