#include "app/desktop/start/standalone_of_this_build.h"

#include <utility>

#include "app/desktop/platform/gio_program_runner.h"
#include "app/desktop/platform/gtk_system_host.h"
#include "app/desktop/platform/mac_platform.h"
#include "app/desktop/standalone/standalone_calls.h"

namespace desktop {

namespace {

class CallsBackend : public StandaloneBackend {
 public:
  CallsBackend(std::filesystem::path folder, std::shared_ptr<SecretStore> secrets)
      : secrets_(std::move(secrets)),
        host_(folder / "pictures"),
        platform_(MacPlatform::Parts{*secrets_, programs_, &host_, {}}) {
    StandaloneCalls::Parts parts;
    parts.platform = &platform_;
    calls_ = StandaloneCalls::on(StandaloneFiles(std::move(folder), secrets_), std::move(parts));
  }

  base::Task<void> loadAgain() override { co_await calls_->loadAgain(); }
  std::shared_ptr<core::SmsCalls> calls() override { return calls_; }

 private:
  std::shared_ptr<SecretStore> secrets_;
  GioProgramRunner programs_;
  GtkSystemHost host_;
  MacPlatform platform_;
  std::shared_ptr<StandaloneCalls> calls_;
};

}  // namespace

StandaloneMaker standaloneOfThisBuild() {
  return [](std::filesystem::path folder, std::shared_ptr<SecretStore> secrets) {
    return std::make_shared<CallsBackend>(std::move(folder), std::move(secrets));
  };
}

}  // namespace desktop
