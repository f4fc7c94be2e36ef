#include "app/core/state/app_scope.h"

#include "app/core/state/app_state.h"

namespace core {
namespace {

class AppScopeState : public engine::ui::State<AppScope> {
 public:
  void initState() override { follow(); }
  void didUpdateComponent(const AppScope& old) override {
    if (old.state != component().state) follow();
  }
  void dispose() override { listening_.cancel(); }
  engine::ui::Child build(engine::ui::BuildContext&) override {
    return std::make_shared<AppScopeData>(component().state, token_, component().child);
  }

 private:
  void follow() {
    listening_ =
        component().state->listen([this] { setState([this] { token_ = std::make_shared<const int>(0); }); });
    token_ = std::make_shared<const int>(0);
  }

  Notifier::Listening listening_;
  std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

}  // namespace

std::unique_ptr<engine::ui::StateBase> AppScope::createState() const {
  return std::make_unique<AppScopeState>();
}

}  // namespace core
