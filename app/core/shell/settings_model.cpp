#include "app/core/shell/settings_model.h"

#include <functional>

#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"

namespace core {
namespace {

SettingsModel*& shared() {
  static SettingsModel* model = nullptr;
  return model;
}

// One read: its result goes into the fact when it succeeds; a failure leaves the fact as it was.
template <typename T, typename Store>
base::Task<void> readInto(std::weak_ptr<int> alive, base::Task<T> read, Store store) {
  try {
    T value = co_await read;
    if (!alive.expired()) store(std::move(value));
  } catch (const std::exception&) {
  }
}

}  // namespace

SettingsModel::SettingsModel(AppState& appState) : appState(appState) {
  update.phase = "idle";
  update.autoUpdate = true;
  update.canInstall = true;
  followsState_ = appState.listen([this] { say(); });
}

SettingsModel::~SettingsModel() {
  dispose();
}

SettingsModel& SettingsModel::take(AppState& appState) {
  SettingsModel* model = shared();
  if (model && &model->appState == &appState) {
    ++model->holders_;
    return *model;
  }
  model = new SettingsModel(appState);
  model->holders_ = 1;
  model->start();
  shared() = model;
  return *model;
}

void SettingsModel::give() {
  if (--holders_ > 0) return;
  if (shared() == this) shared() = nullptr;
  delete this;
}

void SettingsModel::start() {
  Sms& sms = Sms::instance();
  updates_ = sms.updates().listen([this](const UpdateState& state) {
    update = state;
    say();
  });
  changes_ = sms.changed().listen([this](const std::int64_t&) { refresh(); });
  desk_ = sms.deskChanged().listen([this](const Signal&) {
    std::weak_ptr<int> alive = alive_;
    auto reread = [](std::weak_ptr<int> alive, SettingsModel* self) -> base::Task<void> {
      try {
        std::vector<Computer> computers = co_await Sms::instance().computers();
        if (alive.expired()) co_return;
        self->computers = std::move(computers);
        self->say();
      } catch (const std::exception&) {
      }
    };
    reread(alive, this);
  });
  refresh();
}

base::Task<void> SettingsModel::refresh() {
  Sms& sms = Sms::instance();
  std::weak_ptr<int> alive = alive_;
  // Every read starts before any is awaited; they land in whatever order they come.
  std::vector<base::Task<void>> reads;
  reads.push_back(readInto(alive, sms.status(), [this](SmsStatus value) { status = value; }));
  reads.push_back(
      readInto(alive, sms.ownNumber(), [this](std::optional<std::string> value) { ownNumber = value; }));
  reads.push_back(readInto(alive, sms.update(), [this](UpdateState value) { update = value; }));
  reads.push_back(
      readInto(alive, sms.e2eList(), [this](std::vector<E2eState> value) { e2eList = std::move(value); }));
  reads.push_back(
      readInto(alive, sms.e2eMine(), [this](std::optional<std::string> value) { e2eMine = value; }));
  reads.push_back(readInto(alive, sms.blockedNumbers(),
                           [this](std::vector<Person> value) { blockedNumbers = std::move(value); }));
  reads.push_back(readInto(alive, sms.keyboardHere(), [this](bool value) { keyboardHere = value; }));
  reads.push_back(readInto(alive, sms.arriving(), [this](Arriving value) { arriving = value; }));
  reads.push_back(readInto(alive, sms.computers(),
                           [this](std::vector<Computer> value) { computers = std::move(value); }));
  reads.push_back(readInto(alive, sms.mmsStatus(), [this](MmsStatus value) { mmsStatus = value; }));
  reads.push_back(readInto(alive, sms.devLogRead(), [this](DevLog value) {
    devLogLines = value.lines;
    devLogReport = value.report;
  }));
  reads.push_back(
      readInto(alive, sms.archivedCount(), [this](std::int64_t value) { archivedCount = value; }));
  for (base::Task<void>& read : reads)
    co_await read;
  if (!alive.expired()) say();
}

void SettingsModel::say() {
  if (!disposed_) notifyListeners();
}

void SettingsModel::dispose() {
  if (disposed_) return;
  disposed_ = true;
  alive_.reset();
  followsState_.cancel();
  updates_.cancel();
  changes_.cancel();
  desk_.cancel();
}

}  // namespace core
