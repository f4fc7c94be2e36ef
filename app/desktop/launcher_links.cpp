#include "app/desktop/launcher_links.h"

namespace app {
namespace {

constexpr const char* kChannel = "zelko_desktop/links";

}  // namespace

LauncherLinks::LauncherLinks(engine::BinaryMessenger& moduleMessenger)
    : channel_(moduleMessenger, kChannel) {}

void LauncherLinks::start() {
  if (started_) return;
  started_ = true;
  std::weak_ptr<char> alive = alive_;
  channel_.setMethodCallHandler(
      [this, alive](const engine::MethodCall& call, engine::MethodChannel::Respond respond) {
        if (alive.expired()) return respond(engine::MethodResult::notImplemented());
        if (call.method != "open") return respond(engine::MethodResult::notImplemented());
        // An "open" whose argument is not a string is ignored.
        if (const std::string* link = call.arguments.string()) arrive(*link);
        respond(engine::MethodResult::success());
      });
  channel_.invokeMethod("take", {}, [this, alive](engine::MethodResult result) {
    if (alive.expired()) return;
    // A failed call or a missing answer counts as no links.
    if (result.kind != engine::MethodResult::Kind::success || !result.value.is<engine::EncodableList>())
      return;
    for (const auto& v : result.value.as<engine::EncodableList>())
      if (const std::string* link = v.string()) arrive(*link);
  });
}

void LauncherLinks::setOpener(Opener opener) {
  opener_ = std::move(opener);
  while (opener_ && !waiting_.empty()) {
    std::string link = std::move(waiting_.front());
    waiting_.pop_front();
    opener_(link);
  }
}

void LauncherLinks::arrive(const std::string& link) {
  if (opener_) {
    opener_(link);
  } else {
    waiting_.push_back(link);
  }
}

}  // namespace app
