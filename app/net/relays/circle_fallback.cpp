#include "app/net/relays/circle_fallback.h"

#include <algorithm>

#include "app/net/service/net.h"

namespace net {

namespace {

const char* const stayKey = "net_circle_fallback";

std::string textOr(const base::Json& value, const char* key) {
  const auto it = value.find(key);
  return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<OnCircleRelays> OnCircleRelays::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  for (const char* key : {"circle", "name", "from", "to"})
    if (!value.contains(key) || !value[key].is_string()) return std::nullopt;
  OnCircleRelays record{value["circle"].get<std::string>(),
                        value["name"].get<std::string>(),
                        value["from"].get<std::string>(),
                        value["to"].get<std::string>(),
                        textOr(value, "via"),
                        textOr(value, "host")};
  if (record.to.empty()) return std::nullopt;
  return record;
}

base::OrderedJson OnCircleRelays::toJson() const {
  base::OrderedJson out{{"circle", circle}, {"name", name}, {"from", from}, {"to", to}};
  if (!via.empty()) out["via"] = via;
  if (!host.empty()) out["host"] = host;
  return out;
}

CircleFallback::CircleFallback(Ports ports, OfficialRelays& officials, std::string defaultHub,
                               base::Clock& clock)
    : ports_(std::move(ports)), officials_(officials), defaultHub_(std::move(defaultHub)), clock_(clock) {}

CircleFallback& CircleFallback::instance() {
  // Lives as long as the app. Circles and their accepted relays come from the circles service; until it
  // hands them over there is no circle to move onto, so the account never moves away.
  static CircleFallback* shared =
      new CircleFallback(Ports{[] { return Net::instance().hubUrl(); },
                               []() -> std::optional<std::string> {
                                 const HubCarrier* hub = Net::instance().hub();
                                 if (!hub || hub->state() != CarrierState::up) return std::nullopt;
                                 return hub->url();
                               },
                               [](std::string address) { return Net::instance().setHub(std::move(address)); },
                               [](const std::string& event) { Net::instance().note(event); },
                               {},
                               {}},
                         OfficialRelays::instance(), Net::homeHub());
  return *shared;
}

void CircleFallback::start(Read read, Set set, std::function<bool()> busy) {
  if (read_) return;
  busy_ = std::move(busy);
  restore(std::move(read), std::move(set));
  timer_ = base::Timer::periodic(
      every, [this] { (void)look(); }, clock_);
}

void CircleFallback::restore(Read read, Set set) {
  read_ = std::move(read);
  set_ = std::move(set);
  const std::string text = read_ ? read_(stayKey) : std::string();
  if (text.empty()) return;
  if (const auto value = base::parseJson(text)) record_ = OnCircleRelays::fromJson(*value);
  if (record_) changes_.add(0);
}

bool CircleFallback::isBusy() const {
  try {
    return busy_ && busy_();
  } catch (...) {
    return false;
  }
}

base::Task<std::optional<std::string>> CircleFallback::look() {
  co_await base::boundTo(lifetime_);
  if (running_) co_return std::nullopt;
  running_ = true;
  std::optional<std::string> out;
  try {
    out = co_await lookNow();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    // A failed look gives none; the next one tries again.
  }
  running_ = false;
  co_return out;
}

base::Task<std::optional<std::string>> CircleFallback::lookNow() {
  const std::string hub = ports_.hubUrl ? ports_.hubUrl() : std::string();
  if (record_ && hub != record_->to) {
    keep();
    co_return std::nullopt;
  }
  if (!record_ && !officialRelayAt(hub, officials_.table(), {})) {
    unreachableSince_.reset();
    co_return std::nullopt;
  }
  const auto found = co_await answering();
  if (!found) co_return std::nullopt;
  const std::int64_t now = clock_.now().count();
  if (!record_) {
    if (!found->empty()) {
      unreachableSince_.reset();
      co_return std::nullopt;
    }
    if (!unreachableSince_) unreachableSince_ = now;
    std::optional<std::string> moved;
    if (now - *unreachableSince_ >= awayAfterMs && !isBusy()) moved = co_await away();
    co_return moved;
  }
  if (found->empty() || isBusy()) co_return std::nullopt;
  std::optional<std::string> moved = co_await back(*record_, *found);
  co_return moved;
}

base::Task<std::optional<std::vector<std::string>>> CircleFallback::answering() {
  if (const auto up = ports_.hubUp ? ports_.hubUp() : std::nullopt)
    if (officialRelayAt(*up, officials_.table(), {})) {
      std::vector<std::string> only;
      only.push_back(*up);
      co_return only;
    }
  co_await officials_.refresh();
  bool any = false;
  std::vector<std::string> out;
  const auto& table = officials_.table();
  for (std::size_t i = 0; i < table.size() && i < 20; ++i) {
    const auto status = officials_.statusOf(table[i]);
    if (!status) continue;
    any = true;
    if (status->up) out.push_back(table[i].hub);
  }
  if (!any) co_return std::nullopt;
  co_return out;
}

base::Task<std::vector<CircleFallbackPlan>> CircleFallback::plans() {
  std::vector<CircleFallbackPlan> out;
  if (!ports_.circles || !ports_.relaysOf) co_return out;
  for (const auto& circle : ports_.circles()) {
    auto relays = ports_.relaysOf(circle);
    if (!relays.empty()) out.push_back(CircleFallbackPlan{circle, circle, std::move(relays)});
  }
  co_return out;
}

base::Task<std::optional<std::string>> CircleFallback::away() {
  const auto found = co_await plans();
  if (found.empty()) co_return std::nullopt;
  // Moving onto a circle relay waits for the circles service to name the relays each circle accepted.
  co_return std::nullopt;
}

base::Task<std::optional<std::string>> CircleFallback::back(OnCircleRelays record,
                                                            std::vector<std::string> answering) {
  const std::string target = std::find(answering.begin(), answering.end(), record.from) != answering.end()
                                 ? record.from
                                 : answering.front();
  // The default relay is kept as the empty text.
  std::string address;
  if (target != defaultHub_) address = target;
  if (ports_.setHub) co_await ports_.setHub(std::move(address));
  keep();
  unreachableSince_.reset();
  std::string event = "Back on Corvel's relays";
  if (const auto official = officialRelayAt(target, officials_.table(), {}))
    event += ", in " + official->city;
  if (ports_.note) ports_.note(event);
  co_return target;
}

void CircleFallback::keep() {
  record_.reset();
  if (set_) set_(stayKey, "");
  changes_.add(0);
}

}  // namespace net
