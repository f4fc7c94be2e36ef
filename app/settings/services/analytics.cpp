#include "app/settings/services/analytics.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "app/core/state/app_state.h"
#include "app/core/words/words.h"
#include "app/net/tunnel/outgoing.h"
#include "app/settings/services/usage_views.h"
#include "base/bytes.h"
#include "base/gio_task.h"
#include "base/private_file.h"
#include "base/text.h"
#include "crypto/random.h"

namespace services {
namespace {

using Json = base::OrderedJson;

constexpr std::int64_t kSessionGapMs = 30 * 60 * 1000;
constexpr base::Millis kSoon{2000};
constexpr base::Millis kLater{10000};
constexpr base::Millis kKeepDelay{12000};
constexpr base::Millis kPostLimit{30000};
constexpr int kRounds = 5;
constexpr std::size_t kMostErrors = 20;

const std::set<std::string>& importantEvents() {
  static const std::set<std::string> events = {"app_installed",    "app_updated", "username_claimed",
                                               "signed_in",        "signed_out",  "account_created",
                                               "onboarding_done",  "signup_done", "signup_stopped",
                                               "update_restarted", "$identify"};
  return events;
}

std::string isoOf(std::int64_t epochMs) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(epochMs % 1000));
  return std::string(text) + millis;
}

// Own properties replace base ones in place; new ones follow.
void merge(Json& into, const Json& own) {
  if (!own.is_object()) return;
  for (auto it = own.begin(); it != own.end(); ++it)
    into[it.key()] = it.value();
}

// The texts of the English catalogue: the app's own interface words. A missing or unreadable catalogue
// leaves none, so no label is recorded.
std::set<std::string> englishCatalogue() {
  std::set<std::string> words;
  try {
    auto bytes = base::readFileBytes(core::Words::assetFolder() / "assets" / "l10n" / "app_en.arb");
    if (!bytes) return words;
    if (auto table = core::Words::parseArb(base::textOf(*bytes))) {
      for (const auto& entry : *table)
        words.insert(entry.second);
    }
  } catch (...) {
  }
  return words;
}

}  // namespace

Analytics::Analytics(base::Clock* clock) : clock_(clock ? clock : &base::Clock::current()) {
  session = [] { return net::Outgoing::instance().session(); };
}

Analytics::~Analytics() {
  if (keepTimer_) clock_->cancel(*keepTimer_);
  if (flushTimer_) clock_->cancel(*flushTimer_);
}

Analytics& Analytics::instance() {
  static Analytics analytics;
  return analytics;
}

void Analytics::start(core::AppState& state, Environment environment) {
  state_ = &state;
  env_ = std::move(environment);
  std::weak_ptr<char> alive = alive_;
  stateListening_ = state.listen([this, alive] {
    if (!alive.expired()) appChanged();
  });
  share_ = state.flag("analytics_share", true);
  if (env_.ownWords.empty()) env_.ownWords = englishCatalogue();
  if (this == &instance()) installPressHook(*this);
  begin();
}

void Analytics::stop() {
  if (!state_) return;
  keepNow();
  if (flushTimer_) clock_->cancel(*flushTimer_);
  flushTimer_.reset();
  // Callbacks and a send under way hold the old token and end without touching this object.
  alive_ = std::make_shared<char>(0);
  flushing_ = false;
  stateListening_.cancel();
  state_ = nullptr;
  queue_.clear();
  failures_ = 0;
  username_.reset();
  session_.reset();
  lastEventMs_.reset();
  awaySinceMs_.reset();
}

bool Analytics::enabled() const {
  return state_ && !env_.ci && state_->flag("analytics_share", true);
}

std::string Analytics::installId() {
  if (!state_) return "unstarted";
  std::string id = state_->choice("analytics_install_id", "");
  if (id.empty()) {
    id = base::toHex(crypto::randomBytes(16));
    state_->keep("analytics_install_id", id);
  }
  return id;
}

std::string Analytics::distinctId() {
  return username_ ? *username_ : installId();
}

std::optional<std::string> Analytics::usernameKept() const {
  std::optional<std::string> name;
  if (env_.username) {
    name = env_.username();
  } else if (state_) {
    name = state_->choice("me_username", "");
  }
  if (name && name->empty()) name.reset();
  return name;
}

std::string Analytics::modeNow() const {
  return env_.mode ? env_.mode() : "phone";
}

Json Analytics::person() const {
  Json json;
  if (username_) json["username"] = *username_;
  json["platform"] = "linux";
  json["app_version"] = env_.version;
  json["mode"] = modeNow();
  json["language"] = env_.language ? env_.language() : core::Words::instance().language();
  return json;
}

std::string Analytics::uuid7(std::int64_t epochMs) {
  base::Bytes bytes = crypto::randomBytes(16);
  const auto ms = static_cast<std::uint64_t>(epochMs < 0 ? 0 : epochMs);
  for (int i = 0; i < 6; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ms >> (8 * (5 - i)));
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x70);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  const std::string hex = base::toHex(bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

std::string Analytics::groupOf(const std::string& screen) {
  return screen.substr(0, screen.find('/'));
}

int Analytics::retryIn(int failures) {
  const int power = std::min(std::max(failures - 1, 0), 10);
  return std::min(15 * (1 << power), 600);
}

std::string Analytics::usageAddressOf(const std::string& hub) {
  std::string scheme;
  std::string rest;
  if (hub.rfind("wss://", 0) == 0) {
    scheme = "https://";
    rest = hub.substr(6);
  } else if (hub.rfind("ws://", 0) == 0) {
    scheme = "http://";
    rest = hub.substr(5);
  } else {
    return "";
  }
  const std::string ending = "/hub";
  if (rest.size() >= ending.size() && rest.compare(rest.size() - ending.size(), ending.size(), ending) == 0) {
    rest = rest.substr(0, rest.size() - ending.size());
  }
  while (!rest.empty() && rest.back() == '/')
    rest.pop_back();
  return scheme + rest + "/usage";
}

std::string Analytics::sessionFor(std::int64_t epochMs) {
  if (!session_ || !lastEventMs_ || epochMs - *lastEventMs_ > kSessionGapMs) session_ = uuid7(epochMs);
  lastEventMs_ = epochMs;
  return *session_;
}

void Analytics::begin() {
  if (!state_) return;
  restore();
  username_ = usernameKept();
  const std::string stored = state_->choice("analytics_version", "");
  const bool firstRun = stored.empty() && state_->choice("analytics_install_id", "").empty() && !username_;
  if (stored != env_.version) state_->keep("analytics_version", env_.version);
  if (!enabled()) return;
  if (firstRun) {
    Json once;
    once["first_app_version"] = env_.version;
    once["first_platform"] = "linux";
    once["first_seen"] = isoOf(clock_->epochMs());
    capture("app_installed", Json{{"$set_once", once}});
  } else if (stored != env_.version) {
    capture("app_updated", Json{{"previous_version", stored}});
  }
  capture("app_opened", Json{{"$set", person()}});
  identify();
  keepNow();
  flushIn(kSoon);
}

void Analytics::identify() {
  if (!state_ || !username_ || !enabled()) return;
  const std::string id = state_->choice("analytics_install_id", "");
  if (id.empty()) return;
  const std::string pair = *username_ + "|" + id;
  if (state_->choice("analytics_identified", "") == pair) return;
  Json properties;
  properties["$anon_distinct_id"] = id;
  properties["$set"] = person();
  capture("$identify", properties);
  state_->keep("analytics_identified", pair);
}

void Analytics::capture(const std::string& event, Json properties) {
  if (eventHook) eventHook(event);
  if (!enabled()) return;
  const std::int64_t now = clock_->epochMs();
  const std::optional<std::string> sheet = sheet_;
  Json base;
  base["distinct_id"] = username_ ? *username_ : installId();
  base["$session_id"] = sessionFor(now);
  if (!screen_.empty()) {
    base["$screen_name"] = screen_;
    const std::string group = groupOf(screen_);
    if (!group.empty()) base["screen_group"] = group;
  }
  if (sheet) base["sheet"] = *sheet;
  base["platform"] = "linux";
  base["mode"] = modeNow();
  base["app_version"] = env_.version;
  base["$app_version"] = env_.version;
  base["$os"] = "Linux";
  if (!env_.osVersion.empty()) base["$os_version"] = env_.osVersion;
  base["$device_type"] = "Desktop";
  base["language"] = env_.language ? env_.language() : core::Words::instance().language();
  base["$lib"] = "corvel";
  base["$lib_version"] = env_.version;
  base["$geoip_disable"] = true;
  merge(base, properties);

  Json record;
  record["event"] = event;
  record["uuid"] = uuid7(now);
  record["distinct_id"] = base["distinct_id"];
  record["timestamp"] = isoOf(now);
  record["properties"] = std::move(base);
  queue_.push_back(std::move(record));
  if (queue_.size() > kQueueMost) queue_.erase(queue_.begin(), queue_.begin() + (queue_.size() - kQueueMost));

  if (queue_.size() >= kBatch) {
    keepSoon();
    flush();
  } else if (importantEvents().count(event)) {
    keepNow();
    flushIn(kSoon);
  } else {
    keepSoon();
    flushIn(kLater);
  }
}

void Analytics::keepNow() {
  if (keepTimer_) clock_->cancel(*keepTimer_);
  keepTimer_.reset();
  if (!state_) return;
  if (queue_.empty()) {
    state_->keep("analytics_queue", "");
    return;
  }
  Json kept = Json::array();
  const std::size_t from = queue_.size() > kKeptMost ? queue_.size() - kKeptMost : 0;
  for (std::size_t i = from; i < queue_.size(); ++i)
    kept.push_back(queue_[i]);
  state_->keep("analytics_queue", base::compact(kept));
}

void Analytics::keepSoon() {
  if (keepTimer_) return;
  std::weak_ptr<char> alive = alive_;
  keepTimer_ = clock_->schedule(kKeepDelay, [this, alive] {
    if (alive.expired()) return;
    keepTimer_.reset();
    keepNow();
  });
}

std::optional<base::Millis> Analytics::flushDueIn() const {
  if (!flushTimer_) return std::nullopt;
  return flushDue_ - clock_->now();
}

void Analytics::flushIn(base::Millis delay) {
  if (failures_ > 0 && flushTimer_) return;
  if (flushTimer_ && flushDue_ <= clock_->now() + delay) return;
  if (flushTimer_) clock_->cancel(*flushTimer_);
  std::weak_ptr<char> alive = alive_;
  flushDue_ = clock_->now() + delay;
  flushTimer_ = clock_->schedule(delay, [this, alive] {
    if (alive.expired()) return;
    flushTimer_.reset();
    flush();
  });
}

Analytics::Outcome Analytics::judge(unsigned status, const std::string& pass) {
  if (pass != "usage") return Outcome::failed;
  if (status < 300) return Outcome::sent;
  if (status >= 400 && status <= 499 && status != 408 && status != 429) return Outcome::refused;
  return Outcome::failed;
}

base::Task<Analytics::Outcome> Analytics::post(std::string address, std::string body) {
  SoupMessage* message = soup_message_new("POST", address.c_str());
  if (!message) co_return Outcome::failed;
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  soup_message_set_request_body_from_bytes(message, "application/json", bytes);
  g_bytes_unref(bytes);
  SoupSession* from = session();
  Outcome outcome = Outcome::failed;
  try {
    auto sending = base::gioCall<void>(
        [&](GAsyncReadyCallback done, gpointer data) {
          soup_session_send_and_read_async(from, message, G_PRIORITY_DEFAULT, nullptr, done, data);
        },
        [](GObject* source, GAsyncResult* result) {
          GError* error = nullptr;
          GBytes* answer = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
          if (answer) g_bytes_unref(answer);
          base::throwIfError(error);
        });
    auto limited = base::timeout(sending, kPostLimit, *clock_);
    co_await limited;
    const char* pass =
        soup_message_headers_get_one(soup_message_get_response_headers(message), "x-relay-pass");
    outcome = judge(soup_message_get_status(message), pass ? pass : "");
  } catch (...) {
    outcome = Outcome::failed;
  }
  g_object_unref(message);
  co_return outcome;
}

base::Task<void> Analytics::flush() {
  std::weak_ptr<char> alive = alive_;
  if (flushTimer_) clock_->cancel(*flushTimer_);
  flushTimer_.reset();
  if (flushing_ || queue_.empty()) co_return;
  if (!enabled()) {
    queue_.clear();
    keepNow();
    co_return;
  }
  flushing_ = true;
  for (int round = 0; round < kRounds && !queue_.empty(); ++round) {
    const std::size_t count = std::min(kBatch, queue_.size());
    Json batch = Json::array();
    std::set<std::string> sent;
    for (std::size_t i = 0; i < count; ++i) {
      batch.push_back(queue_[i]);
      sent.insert(queue_[i]["uuid"].get<std::string>());
    }
    const std::string address = usageAddressOf(relayHub ? relayHub() : std::string());
    if (address.empty()) {
      ++failures_;
      break;
    }
    Json body;
    body["api_key"] = env_.projectKey;
    body["sent_at"] = isoOf(clock_->epochMs());
    body["batch"] = std::move(batch);
    const Outcome outcome = co_await post(address, base::compact(body));
    if (alive.expired()) co_return;
    if (outcome == Outcome::failed) {
      ++failures_;
      break;
    }
    queue_.erase(
        std::remove_if(queue_.begin(), queue_.end(),
                       [&sent](const Json& e) { return sent.count(e["uuid"].get<std::string>()) > 0; }),
        queue_.end());
    failures_ = 0;
  }
  flushing_ = false;
  keepNow();
  if (!queue_.empty() && !flushTimer_) {
    const base::Millis wait = failures_ == 0 ? kLater : base::Millis(retryIn(failures_) * 1000);
    flushDue_ = clock_->now() + wait;
    flushTimer_ = clock_->schedule(wait, [this, alive] {
      if (alive.expired()) return;
      flushTimer_.reset();
      flush();
    });
  }
}

void Analytics::restore() {
  if (!state_) return;
  const std::string stored = state_->choice("analytics_queue", "");
  if (stored.empty()) return;
  if (!state_->flag("analytics_share", true)) {
    state_->keep("analytics_queue", "");
    return;
  }
  auto parsed = base::parseOrderedJson(stored);
  if (!parsed || !parsed->is_array()) {
    state_->keep("analytics_queue", "");
    return;
  }
  std::set<std::string> have;
  for (const auto& e : queue_)
    have.insert(e.value("uuid", ""));
  std::vector<Json> earlier;
  for (const auto& e : *parsed) {
    if (!e.is_object() || !e.contains("event") || !e["event"].is_string() || !e.contains("properties") ||
        !e["properties"].is_object())
      continue;
    const std::string uuid = e.contains("uuid") && e["uuid"].is_string() ? e["uuid"].get<std::string>() : "";
    if (have.count(uuid)) continue;
    earlier.push_back(e);
  }
  queue_.insert(queue_.begin(), earlier.begin(), earlier.end());
}

void Analytics::appChanged() {
  const bool share = state_ && state_->flag("analytics_share", true);
  if (share != share_) {
    share_ = share;
    if (!share) {
      queue_.clear();
      keepNow();
    }
  }
  meChanged();
}

void Analytics::meChanged() {
  const std::optional<std::string> now = usernameKept();
  if (now == username_) return;
  if (!now) {
    capture("signed_out");
    flush();
    username_.reset();
    if (state_) state_->keep("analytics_install_id", "");
    session_.reset();
  } else if (!username_) {
    username_ = now;
    identify();
  } else {
    username_ = now;
    if (state_) state_->keep("analytics_install_id", "");
    capture("$identify", Json{{"$set", person()}});
    session_.reset();
  }
  if (username_) flushIn(kSoon);
}

void Analytics::wentAway() {
  if (awaySinceMs_) return;
  awaySinceMs_ = clock_->epochMs();
  Json properties = Json::object();
  if (screenSinceMs_) properties["screen_s"] = (clock_->epochMs() - *screenSinceMs_) / 1000;
  capture("app_backgrounded", properties);
  keepNow();
  flush();
}

void Analytics::cameBack() {
  if (!awaySinceMs_) return;
  const std::int64_t away = (clock_->epochMs() - *awaySinceMs_) / 1000;
  awaySinceMs_.reset();
  capture("app_foregrounded", Json{{"away_s", away}});
  if (screenSinceMs_) screenSinceMs_ = clock_->epochMs();
}

void Analytics::failed(const std::string& kind, const std::string& place) {
  if (!enabled() || errorKeys_.size() >= kMostErrors) return;
  const std::string name = kind.empty() ? "Error" : kind;
  if (!errorKeys_.insert(name + "@" + place).second) return;
  Json properties;
  properties["error"] = name;
  properties["at"] = place;
  capture("app_error", properties);
}

std::optional<std::string> Analytics::ownWord(const std::optional<std::string>& text) const {
  if (!text || text->empty() || base::utf16Length(*text) > 60) return std::nullopt;
  const std::string english = core::Words::instance().englishOf(*text);
  if (!env_.ownWords.count(english)) return std::nullopt;
  return english;
}

std::string Analytics::slug(const std::string& text) {
  std::string out;
  bool dash = false;
  for (char c : base::asciiLower(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
      dash = false;
    } else if (!dash) {
      out.push_back('-');
      dash = true;
    }
  }
  const auto first = out.find_first_not_of('-');
  if (first == std::string::npos) return "";
  const auto last = out.find_last_not_of('-');
  return out.substr(first, last - first + 1);
}

std::string Analytics::named(const std::string& base, const std::string& label, bool bare) const {
  if (auto word = ownWord(label)) {
    const std::string s = slug(*word);
    if (!s.empty()) return base + "/" + s;
  }
  return bare ? base : "";
}

// Screens, sheets and presses ------------------------------------------------------------------------

void Analytics::screenOpened(const std::string& name) {
  if (name.empty() || name == screen_) return;
  const std::string previous = screen_;
  const std::optional<std::int64_t> since = screenSinceMs_;
  screen_ = name;
  screenSinceMs_ = clock_->epochMs();
  Json properties;
  properties["$screen_name"] = name;
  properties["screen_group"] = groupOf(name);
  if (!previous.empty()) {
    properties["previous_screen"] = previous;
    if (since) properties["previous_screen_s"] = (clock_->epochMs() - *since) / 1000;
  }
  capture("$screen", properties);
}

void Analytics::frontChanged() {
  for (UsageLayer layer : {UsageLayer::app, UsageLayer::pane, UsageLayer::list}) {
    if (auto shown = shown_.find(layer); shown != shown_.end()) return screenOpened(shown->second);
    if (auto floor = floors_.find(layer); floor != floors_.end()) return screenOpened(floor->second);
  }
}

void Analytics::floorShows(UsageLayer layer, const std::string& name) {
  if (name.empty()) return;
  auto held = floors_.find(layer);
  if (held != floors_.end() && held->second == name) return;
  const bool hadOne = held != floors_.end();
  floors_[layer] = name;
  frontChanged();
  if (layer == UsageLayer::list && hadOne && screen_ != name) capture("list_shown", Json{{"list", name}});
}

void Analytics::floorLeft(UsageLayer layer, const std::string& name) {
  auto held = floors_.find(layer);
  if (held == floors_.end() || held->second != name) return;
  floors_.erase(held);
  frontChanged();
}

void Analytics::layerShows(UsageLayer layer, std::optional<std::string> name) {
  if (name && !name->empty()) {
    shown_[layer] = *name;
  } else {
    shown_.erase(layer);
  }
  frontChanged();
}

void Analytics::sheetShows(UsageLayer layer, std::optional<std::string> name) {
  if (name && !name->empty()) {
    sheets_[layer] = *name;
  } else {
    sheets_.erase(layer);
  }
  std::optional<std::string> front;
  for (UsageLayer each : {UsageLayer::app, UsageLayer::pane, UsageLayer::list}) {
    if (auto held = sheets_.find(each); held != sheets_.end()) {
      front = held->second;
      break;
    }
  }
  if (front == sheet_) return;
  sheet_ = front;
  if (sheet_) capture("sheet_opened", Json{{"sheet", *sheet_}});
}

void Analytics::pressed(const std::string& where, const std::optional<std::string>& label, bool isLong) {
  if (!enabled()) return;
  const std::optional<std::string> word = ownWord(label);
  Json properties;
  properties["where"] = where;
  if (word) properties["label"] = *word;
  properties["control"] = word ? where + ": " + *word : where;
  capture(isLong ? "long_press" : "tap", properties);
}

}  // namespace services
