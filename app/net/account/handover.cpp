#include "app/net/account/handover.h"

#include <openssl/crypto.h>

#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/net_crypto.h"

namespace net {

HandoverEnd::HandoverEnd(std::unique_ptr<HubHandoverRoom> room, base::Clock& clock)
    : room_(std::move(room)), clock_(clock) {}

std::optional<std::string> HandoverEnd::digits() const {
  return keys_ ? std::optional<std::string>(keys_->digits()) : std::nullopt;
}

void HandoverEnd::setPhase(HandoverPhase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  if (onChange) onChange();
}

base::Task<bool> HandoverEnd::enter(HandoverCode code) {
  code_ = std::move(code);
  deadline_ = clock_.now() + lasts;
  sub_ = room_->heard().listen([this](const base::Bytes& b) { packet(b); });
  bool joined = false;
  try {
    std::string name = code_->room(), token = code_->token();
    co_await room_->join(std::move(name), std::move(token));
    joined = true;
  } catch (...) {
  }
  if (!joined) {
    end(HandoverPhase::unreachable);
    co_return false;
  }
  if (ended_) co_return false;
  ticker_ = base::Timer::periodic(
      base::Millis(1000),
      [this] {
        if (ended_) return;
        if (!expiredNow()) tick();
      },
      clock_);
  co_return true;
}

bool HandoverEnd::expiredNow() {
  if (clock_.now() < deadline_) return false;
  end(HandoverPhase::expired);
  return true;
}

void HandoverEnd::say(const base::Json& message) {
  if (ended_ || !code_) return;
  try {
    room_->say(NetCrypto::seal(code_->roomKey(), base::bytesOf(base::compact(message))));
  } catch (...) {
  }
}

void HandoverEnd::packet(const base::Bytes& bytes) {
  if (ended_ || !code_) return;
  if (expiredNow()) return;
  const auto plain = NetCrypto::open(code_->roomKey(), bytes);
  if (!plain) return;
  const auto message = base::parseJson(base::textOf(*plain));
  if (!message || !message->is_object()) return;
  handle(*message);
}

std::optional<base::Bytes> HandoverEnd::bytesOf(const base::Json& message, const char* key,
                                                std::optional<std::size_t> length) {
  const auto it = message.find(key);
  if (it == message.end() || !it->is_string() || it->get_ref<const std::string&>().size() > 4096)
    return std::nullopt;
  auto bytes = base::fromBase64(it->get<std::string>());
  if (!bytes || (length && bytes->size() != *length)) return std::nullopt;
  return bytes;
}

bool HandoverEnd::proves(const base::Json& message, const std::string& word) const {
  if (!keys_) return false;
  const auto m = bytesOf(message, "m", 32);
  if (!m) return false;
  const base::Bytes want = keys_->proof(word);
  return CRYPTO_memcmp(m->data(), want.data(), 32) == 0;
}

void HandoverEnd::end(HandoverPhase phase) {
  if (ended_) return;
  ended_ = true;
  ticker_.cancel();
  sub_.cancel();
  try {
    room_->leave();
  } catch (...) {
  }
  if (keys_) keys_->forget();
  keys_.reset();
  own_.reset();
  if (code_) std::fill(code_->secret.begin(), code_->secret.end(), 0);
  code_.reset();
  ended();
  setPhase(phase);
}

HandoverNewDevice::HandoverNewDevice(std::unique_ptr<HubHandoverRoom> room, std::string ownRelay,
                                     std::function<void(Words)> gotWords, base::Clock& clock)
    : HandoverEnd(std::move(room), clock), ownRelay_(std::move(ownRelay)), gotWords_(std::move(gotWords)) {}

HandoverCode HandoverNewDevice::makeCode() {
  own_ = NetKeys::generate();
  HandoverCode code{own_->publicKey(), NetCrypto::randomBytes(32), ownRelay_};
  codeText_ = code.text();
  return code;
}

base::Task<void> HandoverNewDevice::start() {
  // The code is made outside the coroutine: GCC mishandles brace-built temporaries inside one.
  HandoverCode code = makeCode();
  if (co_await enter(std::move(code))) setPhase(HandoverPhase::waiting);
}

void HandoverNewDevice::handle(const base::Json& message) {
  const std::string t = base::readString(message, "t");
  if (t == "hello") {
    const auto k = bytesOf(message, "k", 33);
    if (!k) return;
    if (!phoneKey_) {
      auto keys = HandoverKeys::make(*own_, own_->publicKey(), *k, code_->secret, *k);
      if (!keys) return;
      phoneKey_ = *k;
      keys_ = std::move(keys);
      say(base::Json{{"t", "ready"}, {"m", base::toBase64(keys_->proof("ready"))}});
      setPhase(HandoverPhase::compare);
    } else if (*phoneKey_ == *k) {
      say(base::Json{{"t", "ready"}, {"m", base::toBase64(keys_->proof("ready"))}});
    } else {
      end(HandoverPhase::failed);
    }
  } else if (t == "words" && keys_) {
    const auto c = bytesOf(message, "c");
    auto opened = c ? NetCrypto::open(keys_->wordsKey(), *c) : std::nullopt;
    if (!opened) return end(HandoverPhase::failed);
    std::string text = base::textOf(*opened);
    std::fill(opened->begin(), opened->end(), 0);
    Words words;
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find(' ', start);
      words.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::fill(text.begin(), text.end(), '\0');
    if (!AccountCrypto::validWords(words)) return end(HandoverPhase::failed);
    say(base::Json{{"t", "done"}, {"m", base::toBase64(keys_->proof("done"))}});
    end(HandoverPhase::done);
    if (gotWords_) gotWords_(std::move(words));
  } else if (t == "no" && proves(message, "no")) {
    end(HandoverPhase::refused);
  }
}

void HandoverNewDevice::close() {
  if (ended_) return;
  if (keys_) say(base::Json{{"t", "gone"}, {"m", base::toBase64(keys_->proof("gone"))}});
  end(phase_);
}

void HandoverNewDevice::ended() {
  codeText_.reset();
  phoneKey_.reset();
}

HandoverPhone::HandoverPhone(std::unique_ptr<HubHandoverRoom> room, HandoverCode code, std::string ownRelay,
                             base::Clock& clock)
    : HandoverEnd(std::move(room), clock), read_(std::move(code)), ownRelay_(std::move(ownRelay)) {}

bool HandoverPhone::prepare() {
  own_ = NetKeys::generate();
  if (!HandoverCode::sameRelay(read_.relay, ownRelay_)) {
    otherRelay_ = read_.relay;
    end(HandoverPhase::unreachable);
    return false;
  }
  keys_ = HandoverKeys::make(*own_, read_.key, own_->publicKey(), read_.secret, read_.key);
  if (!keys_) {
    end(HandoverPhase::failed);
    return false;
  }
  return true;
}

base::Task<void> HandoverPhone::start() {
  // The keys are made outside the coroutine: GCC mishandles views of temporaries inside one.
  if (!prepare()) co_return;
  HandoverCode code = read_;
  if (co_await enter(std::move(code))) {
    hello();
    setPhase(HandoverPhase::waiting);
  }
}

void HandoverPhone::hello() {
  lastHello_ = clock_.now();
  say(base::Json{{"t", "hello"}, {"k", base::toBase64(own_->publicKey())}});
}

void HandoverPhone::tick() {
  if (!ready_ && lastHello_.count() > 0 && clock_.now() - lastHello_ >= base::Millis(3000)) hello();
}

void HandoverPhone::handle(const base::Json& message) {
  const std::string t = base::readString(message, "t");
  if (t == "ready" && !ready_ && proves(message, "ready")) {
    ready_ = true;
    setPhase(HandoverPhase::compare);
  } else if (t == "done" && sent_ && proves(message, "done")) {
    end(HandoverPhase::done);
  } else if (t == "gone" && proves(message, "gone")) {
    end(HandoverPhase::refused);
  }
}

bool HandoverPhone::approve(const Words& words) {
  if (ended_ || sent_ || !ready_ || !keys_) return false;
  if (expiredNow()) return false;
  sent_ = true;
  std::string text;
  for (const auto& w : words)
    text += (text.empty() ? "" : " ") + w;
  say(base::Json{{"t", "words"},
                 {"c", base::toBase64(NetCrypto::seal(keys_->wordsKey(), base::bytesOf(text)))}});
  std::fill(text.begin(), text.end(), '\0');
  setPhase(HandoverPhase::sent);
  return true;
}

void HandoverPhone::refuse() {
  if (ended_) return;
  if (keys_ && !sent_) say(base::Json{{"t", "no"}, {"m", base::toBase64(keys_->proof("no"))}});
  end(sent_ ? phase_ : HandoverPhase::refused);
}

void HandoverPhone::close() {
  if (ended_) return;
  if (sent_)
    end(phase_);
  else
    refuse();
}

}  // namespace net
