#include "app/net/account/hub_account_relay.h"

#include "app/net/account/account_error.h"

namespace net {
namespace {

constexpr const char* kUnreachable = "The relay server can't be reached right now.";

}  // namespace

HubAccountRelay::HubAccountRelay(CarrierOf carrierOf, base::Clock& clock)
    : carrierOf_(std::move(carrierOf)), clock_(clock) {}

std::string HubAccountRelay::hubId() const {
  if (HubCarrier* carrier = carrierOf_ ? carrierOf_() : nullptr) return carrier->signerId();
  return ownId ? ownId() : std::string();
}

base::Task<bool> HubAccountRelay::hubMade() {
  for (base::Millis waited{0}; waited < std::chrono::seconds(20); waited += base::Millis(250)) {
    if (carrierOf_ && carrierOf_()) co_return true;
    co_await base::sleep(base::Millis(250), clock_);
  }
  co_return carrierOf_&& carrierOf_();
}

base::Task<base::Json> HubAccountRelay::ask(base::Json request) {
  const std::string kind = base::readString(request, "dir");
  base::Task<void> previous;
  if (auto it = pending_.find(kind); it != pending_.end()) previous = it->second;
  base::Completer<void> mine;
  pending_[kind] = mine.task();
  auto finish = [this, kind, mine]() mutable {
    mine.complete();
    auto it = pending_.find(kind);
    if (it != pending_.end() && it->second.state() == mine.task().state()) pending_.erase(it);
  };
  if (previous.valid()) {
    try {
      co_await previous;
    } catch (...) {
    }
  }
  std::exception_ptr failed;
  base::Json answer;
  try {
    answer = co_await run(kind, std::move(request));
  } catch (...) {
    failed = std::current_exception();
  }
  finish();
  if (failed) std::rethrow_exception(failed);
  co_return answer;
}

base::Task<void> HubAccountRelay::up(HubCarrier& carrier) {
  if (carrier.state() == CarrierState::up) co_return;
  base::Completer<void> isUp;
  base::Subscription sub = carrier.stateChanges().listen([isUp](const CarrierState& s) mutable {
    if (s == CarrierState::up && !isUp.isCompleted()) isUp.complete();
  });
  bool timedOut = false;
  try {
    base::Task<void> limited = base::timeout(isUp.task(), upWait, clock_);
    co_await limited;
  } catch (const base::TimeoutError&) {
    timedOut = true;
  }
  sub.cancel();
  if (timedOut && carrier.state() != CarrierState::up) throw AccountError(kUnreachable);
}

base::Task<base::Json> HubAccountRelay::run(std::string kind, base::Json request) {
  if (want) want("account", true);
  HubCarrier* carrier = carrierOf_ ? carrierOf_() : nullptr;
  if (!carrier) throw AccountError(kUnreachable);
  co_await up(*carrier);
  if (!co_await carrier->alive(aliveWait)) {
    carrier->redial("an account asking found it not answering");
    co_await up(*carrier);
  }
  base::Completer<base::Json> answered;
  base::Subscription sub = carrier->handles().listen([answered, kind](const base::Json& m) mutable {
    if (answered.isCompleted()) return;
    const std::string dir = base::readString(m, "dir");
    if (dir == kind || (dir == "err" && base::readString(m, "about") == kind)) answered.complete(m);
  });
  if (!carrier->sayHandles(request)) throw AccountError(kUnreachable);
  base::Json answer;
  bool timedOut = false;
  try {
    base::Task<base::Json> limited = base::timeout(answered.task(), answerWait, clock_);
    answer = co_await limited;
  } catch (const base::TimeoutError&) {
    timedOut = true;
  }
  sub.cancel();
  if (timedOut) {
    carrier->redial("an account asking was not answered");
    throw AccountUnanswered("The relay server did not answer.");
  }
  if (base::readString(answer, "dir") == "err") {
    const std::string err = base::readString(answer, "err");
    throw AccountError(err.empty() ? "That did not work." : err);
  }
  co_return answer;
}

}  // namespace net
