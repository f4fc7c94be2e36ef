#include "app/net/relays/relay_check.h"

#include <glib.h>

#include <algorithm>

#include "app/net/relay_carrier/hub_dial.h"
#include "app/net/relay_carrier/zelko_relay_address.h"
#include "base/text.h"

namespace net {
namespace {

constexpr base::Millis kCheckLimit{8'000};
constexpr base::Millis kCloseLimit{2'000};

std::string shortProblem(std::exception_ptr error) {
  std::string text = dialProblem(error);
  text = std::string(base::trimmed(text.substr(0, text.find('\n'))));
  if (g_utf8_strlen(text.c_str(), -1) > 120) {
    gchar* cut = g_utf8_substring(text.c_str(), 0, 120);
    text = std::string(cut) + "…";
    g_free(cut);
  }
  return text;
}

struct FirstMessage {
  bool good = false;
  bool full = false;
  std::optional<base::Json> hello;
};

FirstMessage read(const HubMessage& message) {
  FirstMessage first;
  const auto* text = std::get_if<std::string>(&message);
  if (!text) return first;
  auto value = base::parseJson(*text);
  if (!value || !value->is_object()) return first;
  first.full = value->contains("door") && (*value)["door"] == "full";
  first.good = goodHello(*value);
  first.hello = std::move(*value);
  return first;
}

base::Task<void> closeChecked(std::shared_ptr<HubLink> link, base::Subscription& listening,
                              base::Clock& clock) {
  listening.cancel();
  try {
    co_await base::timeout(link->close(), kCloseLimit, clock);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

}  // namespace

bool goodHello(const base::Json& message) {
  if (!message.is_object() || !message.contains("hello") || !message["hello"].is_string()) return false;
  const std::string& hello = message["hello"].get_ref<const std::string&>();
  if (hello.size() < 16 || hello.size() > 128) return false;
  return std::all_of(hello.begin(), hello.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<RelayPlace> RelayPlace::from(const base::Json& value) {
  if (!value.is_object() || !value.contains("city") || !value["city"].is_string()) return std::nullopt;
  if (!value.contains("lat") || !value["lat"].is_number() || !value.contains("lon") ||
      !value["lon"].is_number())
    return std::nullopt;
  const std::string city(base::trimmed(value["city"].get<std::string>()));
  const double lat = value["lat"].get<double>();
  const double lon = value["lon"].get<double>();
  if (city.empty() || lat < -90 || lat > 90 || lon < -180 || lon > 180) return std::nullopt;
  std::string kept = city;
  if (g_utf8_strlen(city.c_str(), -1) > 60) {
    gchar* cut = g_utf8_substring(city.c_str(), 0, 60);
    kept = cut;
    g_free(cut);
  }
  return RelayPlace{kept, lat, lon};
}

base::Task<RelayCheck> checkRelay(std::string address, base::Clock& clock) {
  const auto began = clock.now();
  const gint64 beganMicros = g_get_monotonic_time();
  RelayCheck check;
  std::shared_ptr<HubLink> link;
  try {
    link = co_await base::timeout(dialHub(address, clock), kCheckLimit, clock);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const base::TimeoutError&) {
    check.error = kNothingAnswered;
    co_return check;
  } catch (...) {
    check.error = kCouldNotConnect + shortProblem(std::current_exception());
    co_return check;
  }

  base::Completer<FirstMessage> answer;
  base::Subscription listening = link->said().listen(
      [answer](const HubMessage& message) mutable {
        if (!answer.isCompleted()) answer.complete(read(message));
      },
      [answer]() mutable {
        if (!answer.isCompleted()) answer.complete(FirstMessage{});
      });
  const auto left = kCheckLimit - (clock.now() - began);
  std::optional<FirstMessage> first;
  if (left > base::Millis(0)) {
    try {
      first = co_await base::timeout(answer.task(), left, clock);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  co_await closeChecked(link, listening, clock);
  if (!first) {
    check.error = kNotARelay;
    co_return check;
  }
  if (first->full) {
    check.error = kRelayFull;
    co_return check;
  }
  if (!first->good) {
    check.error = kNotARelay;
    co_return check;
  }
  if (auto relayAddress = ZelkoRelayAddress::parse(address)) {
    if (!first->hello || !HubRelay::proves(*first->hello, *relayAddress)) {
      check.error = kOtherRelay;
      co_return check;
    }
  }
  const base::Json& hello = *first->hello;
  if (hello.contains("relay")) check.relay = HubRelay::from(hello["relay"]);
  check.hosted = hello.contains("hosted") && hello["hosted"] == true;
  check.pass = hello.contains("pass") && hello["pass"] == true;
  if (hello.contains("place")) check.place = RelayPlace::from(hello["place"]);
  check.rtt = std::chrono::microseconds(g_get_monotonic_time() - beganMicros);
  co_return check;
}

}  // namespace net
