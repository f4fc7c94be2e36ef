#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/call_records.h"
#include "app/core/facade/desk_records.h"
#include "app/core/facade/e2e_state.h"
#include "app/core/facade/phone_status.h"
#include "app/core/facade/update_state.h"
#include "app/core/records/person.h"
#include "app/core/state/notifier.h"
#include "base/stream.h"
#include "base/task.h"

namespace core {

class AppState;

// The facts the settings screens show that only the facade knows, read all at once and told to listeners
// together. Screens share one model per settings store through take()/give().
class SettingsModel : public Notifier {
 public:
  explicit SettingsModel(AppState& appState);
  ~SettingsModel() override;

  static SettingsModel& take(AppState& appState);
  void give();
  void start();
  base::Task<void> refresh();
  void dispose();
  bool disposed() const { return disposed_; }
  int holders() const { return holders_; }

  AppState& appState;
  std::optional<SmsStatus> status;
  std::optional<std::string> ownNumber;
  UpdateState update;
  std::vector<E2eState> e2eList;
  std::optional<std::string> e2eMine;
  std::vector<Person> blockedNumbers;
  long long archivedCount = 0;
  bool keyboardHere = false;
  Arriving arriving;
  std::vector<Computer> computers;
  // Not read yet: the facade has no calls for them in this app.
  bool unrestrictedBattery = false;
  std::vector<std::string> phoneAddresses;
  MmsStatus mmsStatus;
  std::vector<std::string> devLogLines;
  std::string devLogReport;

 private:
  void say();
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  int holders_ = 0;
  bool disposed_ = false;
  Listening followsState_;
  base::Subscription updates_, changes_, desk_;
};

}  // namespace core
