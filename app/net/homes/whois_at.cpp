#include "app/net/homes/whois_at.h"

#include <memory>

#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/relay_carrier/hub_dial.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"

namespace net {
namespace {

constexpr base::Millis kLimit{10'000};
constexpr base::Millis kCloseLimit{2'000};

struct Outcome {
  std::optional<WhoisAnswer> answer;
  std::optional<std::string> failure;
};

// The exchange over one link, driven by the frames the relay says.
struct Asking {
  std::shared_ptr<HubLink> link;
  KeysSigner signer{NetKeys::generate()};
  std::string host;
  std::string name;
  base::Completer<Outcome> done;
  bool signedIn = false;
  bool talks = false;

  void finish(Outcome outcome) {
    if (!done.isCompleted()) done.complete(std::move(outcome));
  }
  void fail(const std::string& sentence) { finish(Outcome{std::nullopt, sentence}); }

  void heard(const HubMessage& message) {
    if (done.isCompleted()) return;
    const auto* text = std::get_if<std::string>(&message);
    if (!text) return;
    const auto frame = base::parseJson(*text);
    if (!frame || !frame->is_object()) return;
    const base::Json& m = *frame;
    if (m.contains("hello") && m["hello"].is_string() && !signedIn) {
      talks = m.contains("relay") && m["relay"].is_object() && m["relay"].contains("fed") &&
              m["relay"]["fed"] == true;
      base::OrderedJson signIn;
      try {
        const base::Bytes challenge = NetCrypto::unhex(m["hello"].get<std::string>());
        // The host-bound statement only: a relay could pass an unbound signature on to sign in elsewhere.
        const base::Bytes sig = signer.signNow(HubCarrier::signedV2(host, challenge));
        signIn["id"] = signer.id();
        signIn["key"] = base::toBase64(signer.publicKey());
        signIn["sig"] = base::toBase64(sig);
        signIn["v"] = 2;
        signIn["host"] = host;
        signIn["mode"] = "invisible";
      } catch (...) {
        return fail("This device couldn't sign in there.");
      }
      link->say(base::compact(signIn));
      return;
    }
    if (m.contains("ok") && !signedIn) {
      if (m["ok"] != true) return fail("That relay refused this app.");
      signedIn = true;
      link->say(base::compact(base::OrderedJson{{"dir", "whois"}, {"name", name}}));
      return;
    }
    const std::string dir = m.contains("dir") && m["dir"].is_string() ? m["dir"].get<std::string>() : "";
    if (dir == "whois" && (!m.contains("at") || m["at"].is_null())) {
      if ((m.contains("none") && m["none"] == true) || !m.contains("id") || !m["id"].is_string() ||
          !m.contains("key") || !m["key"].is_string())
        return finish(Outcome{});
      return finish(Outcome{WhoisAnswer{m.contains("home") ? m["home"] : base::Json(),
                                        m["id"].get<std::string>(), m["key"].get<std::string>(), talks},
                            std::nullopt});
    }
    if (dir == "err" && m.contains("about") && m["about"] == "whois")
      return fail(m.contains("err") && m["err"].is_string() ? m["err"].get<std::string>()
                                                            : std::string("That relay couldn't say."));
  }
};

}  // namespace

base::Task<std::optional<WhoisAnswer>> whoisAt(std::string hubAddress, std::string name, base::Clock& clock) {
  auto asking = std::make_shared<Asking>();
  asking->host = HubCarrier::hostOf(hubAddress);
  asking->name = name;
  try {
    asking->link = co_await base::timeout(dialHub(hubAddress, clock), kLimit, clock);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    throw RelayAskError("That relay couldn't be reached.");
  }
  std::weak_ptr<Asking> weak = asking;
  base::Subscription listening = asking->link->said().listen(
      [weak](const HubMessage& message) {
        if (auto a = weak.lock()) a->heard(message);
      },
      [weak] {
        if (auto a = weak.lock()) a->fail("That relay closed the connection.");
      });
  Outcome outcome;
  try {
    outcome = co_await base::timeout(asking->done.task(), kLimit, clock);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    outcome.failure = "That relay didn't answer.";
  }
  listening.cancel();
  try {
    co_await base::timeout(asking->link->close(), kCloseLimit, clock);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  if (outcome.failure) throw RelayAskError(*outcome.failure);
  co_return outcome.answer;
}

}  // namespace net
