#include "relay/traffic/traffic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "base/private_file.h"

namespace relay {

namespace fs = std::filesystem;
using namespace std::chrono;

// ---- HostUsage ----

std::string HostUsage::monthOf(system_clock::time_point when, int resetDay) {
  std::time_t t = system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  int year = local.tm_year + 1900;
  int month = local.tm_mon + 1;
  if (local.tm_mday < resetDay) {
    if (--month == 0) {
      month = 12;
      --year;
    }
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", year, month);
  return text;
}

system_clock::time_point HostUsage::nextReset(std::string_view month, int resetDay) {
  int year = 0, number = 0;
  std::sscanf(std::string(month).c_str(), "%d-%d", &year, &number);
  if (++number > 12) {
    number = 1;
    ++year;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = number - 1;
  local.tm_mday = resetDay;
  local.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&local));
}

namespace {

std::int64_t countOf(const base::OrderedJson& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  if (it->is_number_unsigned()) return static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT64_MAX));
  if (it->is_number_integer()) return std::max<std::int64_t>(it->get<std::int64_t>(), 0);
  double v = it->get<double>();
  if (!std::isfinite(v) || v < 0 || v >= 9.2233720368547758e18) return 0;
  return static_cast<std::int64_t>(v);
}

}  // namespace

std::optional<HostUsage> HostUsage::fromJson(const base::OrderedJson& value) {
  if (!value.is_object()) return std::nullopt;
  auto month = value.find("month");
  if (month == value.end() || !month->is_string()) return std::nullopt;
  HostUsage usage;
  usage.month = month->get<std::string>();
  usage.up = countOf(value, "up");
  usage.down = countOf(value, "down");
  auto rooms = value.find("byRoom");
  if (rooms != value.end() && rooms->is_object()) {
    for (auto it = rooms->begin(); it != rooms->end() && usage.byRoom.size() < maxKeys; ++it) {
      if (!it.value().is_object()) continue;
      usage.byRoom.emplace_back(it.key(), RoomUsage{countOf(it.value(), "up"), countOf(it.value(), "down"),
                                                    countOf(it.value(), "disk")});
    }
  }
  return usage;
}

std::optional<HostUsage> HostUsage::decode(std::string_view text) {
  auto value = base::parseOrderedJson(text);
  if (!value) return std::nullopt;
  return fromJson(*value);
}

base::OrderedJson HostUsage::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["month"] = month;
  out["up"] = up;
  out["down"] = down;
  base::OrderedJson rooms = base::OrderedJson::object();
  for (const auto& [key, room] : byRoom) {
    base::OrderedJson entry = base::OrderedJson::object();
    entry["up"] = room.up;
    entry["down"] = room.down;
    entry["disk"] = room.disk;
    rooms[key] = entry;
  }
  out["byRoom"] = rooms;
  return out;
}

RoomUsage* HostUsage::find(std::string_view key) {
  for (auto& [k, room] : byRoom)
    if (k == key) return &room;
  return nullptr;
}

RoomUsage& HostUsage::room(const std::string& key) {
  if (auto* found = find(key)) return *found;
  byRoom.emplace_back(key, RoomUsage{});
  return byRoom.back().second;
}

// ---- TokenBucket ----

void TokenBucket::refill(std::int64_t now) {
  std::int64_t elapsed = now - at_;
  at_ = now;
  if (rate_ == 0 || elapsed <= 0) return;
  level_ = std::min(static_cast<double>(cap()), level_ + static_cast<double>(elapsed) * static_cast<double>(rate_) / 1e6);
}

void TokenBucket::setRate(std::int64_t rate, std::int64_t now) {
  refill(now);
  rate_ = std::max<std::int64_t>(rate, 0);
  level_ = std::min(level_, static_cast<double>(cap()));
}

microseconds TokenBucket::reserve(std::int64_t n, std::int64_t now) {
  if (rate_ == 0) return microseconds(0);
  refill(now);
  level_ -= static_cast<double>(n);
  if (level_ >= 0) return microseconds(0);
  return microseconds(static_cast<std::int64_t>(std::ceil(-level_ / static_cast<double>(rate_) * 1e6)));
}

// ---- Traffic ----

Traffic::Traffic(boost::asio::any_io_executor executor, std::optional<fs::path> watched, RelayHostLimits limits,
                 std::optional<fs::path> file, Clock clock)
    : executor_(std::move(executor)),
      watched_(std::move(watched)),
      limits_(std::move(limits)),
      file_(std::move(file)),
      clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return system_clock::now(); };
  std::optional<HostUsage> read;
  if (file_) {
    try {
      if (auto bytes = base::readFileBytes(*file_)) read = HostUsage::decode(base::textOf(*bytes));
    } catch (const std::exception&) {
    }
  }
  usage_ = read ? std::move(*read) : HostUsage{HostUsage::monthOf(clock_(), limits_.resetDay), 0, 0, {}};
  auto now = nowMicros();
  up_.startAt(now);
  down_.startAt(now);
  second_ = now / 1000000;
  rates();
}

Traffic::~Traffic() { *alive_ = false; }

std::int64_t Traffic::nowMicros() const {
  return duration_cast<microseconds>(clock_().time_since_epoch()).count();
}

void Traffic::start() {
  if (!timer_) {
    timer_ = std::make_unique<boost::asio::steady_timer>(executor_);
    arm();
  }
  lookAtDrive();
}

void Traffic::arm() {
  timer_->expires_after(seconds(1));
  std::weak_ptr<bool> alive = alive_;
  timer_->async_wait([this, alive](const boost::system::error_code& error) {
    auto a = alive.lock();
    if (error || !a || !*a || !timer_) return;
    tick();
    if (timer_) arm();
  });
}

void Traffic::close() {
  closed_ = true;
  if (timer_) timer_->cancel();
  timer_.reset();
  save();
}

void Traffic::setLimits(RelayHostLimits limits) {
  limits_ = std::move(limits);
  rollMonth();
  rates();
}

bool Traffic::capped() const { return limits_.month > 0 && usage_.up + usage_.down >= limits_.month; }

void Traffic::rates() {
  auto now = nowMicros();
  auto pick = [&](std::int64_t limit) {
    if (!capped()) return limit;
    return limit > 0 && limit < trickle ? limit : trickle;
  };
  up_.setRate(pick(limits_.up), now);
  down_.setRate(pick(limits_.down), now);
}

void Traffic::count(std::int64_t n, bool up) {
  rollMonth();
  bool wasCapped = capped();
  (up ? usage_.up : usage_.down) += n;
  (up ? secondUp_ : secondDown_) += n;
  changed_ = true;
  if (!wasCapped && capped()) rates();
}

microseconds Traffic::outWait(std::int64_t n) {
  if (n < 1) return microseconds(0);
  count(n, true);
  return up_.reserve(n, nowMicros());
}

microseconds Traffic::inWait(std::int64_t n) {
  if (n < 1) return microseconds(0);
  count(n, false);
  return down_.reserve(n, nowMicros());
}

std::string Traffic::keyOf(std::string_view name) const {
  std::string hash = roomHashOf(name);
  if (auto it = members_.find(hash); it != members_.end()) return it->second;
  if (limits_.isPublic) return "public";
  return hash;
}

void Traffic::room(std::string_view name, std::int64_t up, std::int64_t down) {
  if (up <= 0 && down <= 0) return;
  std::string key = keyOf(name);
  RoomUsage* room = usage_.find(key);
  if (room == nullptr) {
    if (usage_.byRoom.size() >= HostUsage::maxKeys) return;
    room = &usage_.room(key);
  }
  room->up += up;
  room->down += down;
  changed_ = true;
}

void Traffic::kind(TrafficKind kind, std::int64_t n) {
  if (n > 0) kinds_[static_cast<std::size_t>(kind)] += n;
}

void Traffic::circles(const std::vector<std::pair<std::string, std::vector<std::string>>>& map) {
  circleKeys_.clear();
  members_.clear();
  for (const auto& [key, rooms] : map) {
    circleKeys_.push_back(key);
    members_[key] = key;
    for (const auto& hash : rooms) members_[hash] = key;
  }
}

void Traffic::roomsKeep(const std::vector<std::pair<std::string, std::int64_t>>& map) {
  for (auto& [key, room] : usage_.byRoom) room.disk = 0;
  for (const auto& [name, bytes] : map) {
    std::string key = keyOf(name);
    RoomUsage* room = usage_.find(key);
    if (room == nullptr) {
      if (usage_.byRoom.size() >= HostUsage::maxKeys) continue;
      room = &usage_.room(key);
    }
    room->disk += bytes;
  }
  changed_ = true;
}

std::int64_t Traffic::keptBy(std::string_view key) const {
  for (const auto& [k, room] : usage_.byRoom)
    if (k == key) return room.disk;
  return 0;
}

std::int64_t Traffic::keptAll() const {
  std::int64_t total = 0;
  for (const auto& [k, room] : usage_.byRoom) total += room.disk;
  return total;
}

std::vector<std::string> Traffic::shareKeys() const {
  auto keys = circleKeys_;
  if (limits_.isPublic) keys.push_back("public");
  return keys;
}

RelayHostLimits::Shares Traffic::shares() const { return limits_.shareBytes(shareKeys()); }

bool Traffic::mayKeep(std::string_view name, std::int64_t n) const {
  std::string key = keyOf(name);
  for (const auto& [k, share] : shares())
    if (k == key && n + keptBy(key) <= share) return true;
  return n + keptAll() <= limits_.disk;
}

Traffic::Sample Traffic::rate() const {
  std::size_t count = std::min<std::size_t>(3, perSecond_.size());
  if (count == 0) return {0, 0};
  Sample sum{0, 0};
  for (std::size_t i = perSecond_.size() - count; i < perSecond_.size(); ++i) {
    sum.first += perSecond_[i].first;
    sum.second += perSecond_[i].second;
  }
  return {sum.first / static_cast<std::int64_t>(count), sum.second / static_cast<std::int64_t>(count)};
}

std::vector<Traffic::Sample> Traffic::series(TrafficSpan span) const {
  const auto& source = span == TrafficSpan::minute ? perSecond_ : span == TrafficSpan::hour ? perMinute_ : perQuarter_;
  return {source.begin(), source.end()};
}

std::array<std::int64_t, 4> Traffic::kinds() const {
  auto out = kinds_;
  std::int64_t messages = usage_.up + usage_.down - kinds_[1] - kinds_[2] - kinds_[3];
  out[0] = std::max<std::int64_t>(messages, 0);
  return out;
}

void Traffic::rollMonth() {
  std::string month = HostUsage::monthOf(clock_(), limits_.resetDay);
  if (month == usage_.month) return;
  usage_ = HostUsage{month, 0, 0, {}};
  kinds_ = {};
  changed_ = true;
  save();
  rates();
}

void Traffic::tick() {
  std::int64_t s = nowMicros() / 1000000;
  std::int64_t k = std::clamp<std::int64_t>(s - second_, 1, 60);
  for (std::int64_t i = 0; i < k; ++i) {
    Sample sample = i + 1 < k ? Sample{0, 0} : Sample{secondUp_, secondDown_};
    perSecond_.push_back(sample);
    while (perSecond_.size() > 60) perSecond_.pop_front();
    minuteSum_.first += sample.first;
    minuteSum_.second += sample.second;
    if (++minuteSeconds_ == 60) {
      perMinute_.push_back(minuteSum_);
      while (perMinute_.size() > 60) perMinute_.pop_front();
      quarterSum_.first += minuteSum_.first;
      quarterSum_.second += minuteSum_.second;
      minuteSum_ = {0, 0};
      minuteSeconds_ = 0;
      if (++quarterMinutes_ == 15) {
        perQuarter_.push_back(quarterSum_);
        while (perQuarter_.size() > 96) perQuarter_.pop_front();
        quarterSum_ = {0, 0};
        quarterMinutes_ = 0;
      }
    }
  }
  secondUp_ = secondDown_ = 0;
  second_ = s;
  ++ticks_;
  if (ticks_ % 30 == 0) lookAtDrive();
  if (ticks_ % 10 == 0) save();
  rollMonth();
}

void Traffic::lookAtDrive() {
  if (!watched_) return;
  // statvfs answers at once for local drives, so no child process and no worker are needed.
  auto reading = DriveSpace::of(*watched_);
  if (!reading || closed_) return;
  drive_ = reading;
  driveLow_ = reading->low();
}

void Traffic::save() {
  if (!file_ || !changed_) return;
  changed_ = false;
  try {
    if (file_->has_parent_path()) base::ensurePrivateFolder(file_->parent_path());
    base::writePrivateFile(*file_, base::compact(usage_.toJson()));
  } catch (const std::exception& e) {
    std::cerr << "relay: usage not saved: " << e.what() << "\n";
  }
}

}  // namespace relay
