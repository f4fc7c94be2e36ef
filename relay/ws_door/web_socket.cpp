#include "relay/ws_door/web_socket.h"

#include <openssl/rand.h>

#include <boost/asio/post.hpp>
#include <cstring>

namespace relay {

namespace asio = boost::asio;

namespace {

bool validUtf8(base::ByteView bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::uint8_t c = bytes[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    std::uint32_t point;
    if ((c & 0xe0) == 0xc0) {
      extra = 1;
      point = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2;
      point = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3;
      point = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      std::uint8_t next = bytes[i + k];
      if ((next & 0xc0) != 0x80) return false;
      point = (point << 6) | (next & 0x3f);
    }
    static constexpr std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (point < least[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
    i += extra + 1;
  }
  return true;
}

bool validCloseCode(int code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

}  // namespace

std::shared_ptr<WebSocket> WebSocket::make(std::shared_ptr<GuardedSocket> socket, Role role) {
  return std::make_shared<WebSocket>(Key{}, std::move(socket), role);
}

WebSocket::WebSocket(Key, std::shared_ptr<GuardedSocket> socket, Role role)
    : socket_(std::move(socket)), role_(role) {}

WebSocket::~WebSocket() {
  // A finished WebSocket left its socket to write out the last close frame and end on its own.
  if (socket_ && !finished_) socket_->destroy();
}

void WebSocket::listen(Listener listener) {
  listener_ = std::move(listener);
  // The socket holds its reader until it ends; holding us strongly there would make the two keep each
  // other alive past a loop that stops sooner. Our owners (and a pending close) keep us.
  std::weak_ptr<WebSocket> weak = shared_from_this();
  socket_->listen({[weak](base::ByteView bytes) {
                     if (auto self = weak.lock()) self->onBytes(bytes);
                   },
                   [weak] {
                     if (auto self = weak.lock()) self->finish();
                   }});
}

void WebSocket::onBytes(base::ByteView bytes) {
  if (finished_) return;
  if (inStart_ > 0 && inStart_ == inBuffer_.size()) {
    inBuffer_.clear();
    inStart_ = 0;
  } else if (inStart_ > 65536 && inStart_ * 2 > inBuffer_.size()) {
    inBuffer_.erase(inBuffer_.begin(), inBuffer_.begin() + static_cast<std::ptrdiff_t>(inStart_));
    inStart_ = 0;
  }
  inBuffer_.insert(inBuffer_.end(), bytes.begin(), bytes.end());
  auto self = shared_from_this();
  while (!finished_ && parseOne()) {
  }
}

bool WebSocket::parseOne() {
  std::size_t available = inBuffer_.size() - inStart_;
  if (available < 2) return false;
  const std::uint8_t* p = inBuffer_.data() + inStart_;
  bool fin = (p[0] & 0x80) != 0;
  int opcode = p[0] & 0x0f;
  bool masked = (p[1] & 0x80) != 0;
  std::uint64_t length = p[1] & 0x7f;
  std::size_t header = 2;
  if (length == 126) {
    if (available < 4) return false;
    length = (std::uint64_t{p[2]} << 8) | p[3];
    header = 4;
  } else if (length == 127) {
    if (available < 10) return false;
    length = 0;
    for (int i = 0; i < 8; ++i)
      length = (length << 8) | p[2 + i];
    header = 10;
  }
  std::size_t maskAt = header;
  if (masked) header += 4;
  if (available < header || available - header < length) return false;
  if (masked != (role_ == Role::server)) {
    fail(1002);
    return false;
  }
  base::Bytes payload(p + header, p + header + length);
  if (masked) {
    const std::uint8_t* key = p + maskAt;
    for (std::size_t i = 0; i < payload.size(); ++i)
      payload[i] ^= key[i & 3];
  }
  inStart_ += header + static_cast<std::size_t>(length);
  onFrame(opcode, fin, std::move(payload));
  return true;
}

void WebSocket::onFrame(int opcode, bool fin, base::Bytes payload) {
  switch (opcode) {
    case 8:
      onClose(payload);
      return;
    case 9:
      if (state_ == State::open) sendFrame(10, payload);
      return;
    case 10:
      awaitingPong_ = false;
      return;
    case 0:
    case 1:
    case 2:
      break;
    default:
      fail(1002);
      return;
  }
  if (opcode != 0) {
    if (messageOpcode_ != 0) return fail(1002);
    messageOpcode_ = opcode;
    message_ = std::move(payload);
  } else {
    if (messageOpcode_ == 0) return fail(1002);
    message_.insert(message_.end(), payload.begin(), payload.end());
  }
  if (!fin) return;
  int kind = messageOpcode_;
  messageOpcode_ = 0;
  base::Bytes body = std::move(message_);
  message_.clear();
  if (state_ != State::open) return;
  if (kind == 1) {
    if (!validUtf8(body)) return fail(1007);
    if (listener_.message) listener_.message(std::string(body.begin(), body.end()));
  } else if (listener_.message) {
    listener_.message(std::move(body));
  }
}

void WebSocket::onClose(base::ByteView payload) {
  if (payload.size() == 1) return fail(1002);
  std::optional<int> code;
  if (payload.size() >= 2) {
    code = (payload[0] << 8) | payload[1];
    if (!validCloseCode(*code) || !validUtf8(payload.subspan(2))) return fail(1002);
    closeReason_.assign(payload.begin() + 2, payload.end());
  }
  closeCode_ = code;
  if (!closeSent_) {
    closeSent_ = true;
    std::uint8_t echo[2] = {0, 0};
    if (code) {
      echo[0] = static_cast<std::uint8_t>(*code >> 8);
      echo[1] = static_cast<std::uint8_t>(*code & 0xff);
    }
    sendFrame(8, base::ByteView(echo, code ? 2 : 0));
  }
  state_ = State::closing;
  socket_->endAfterWriting();
  finish();
}

bool WebSocket::sendFrame(int opcode, base::ByteView payload) {
  base::Bytes frame;
  bool mask = role_ == Role::client;
  frame.reserve(payload.size() + 14);
  frame.push_back(static_cast<std::uint8_t>(0x80 | opcode));
  std::uint8_t maskBit = mask ? 0x80 : 0;
  if (payload.size() < 126) {
    frame.push_back(static_cast<std::uint8_t>(maskBit | payload.size()));
  } else if (payload.size() <= 0xffff) {
    frame.push_back(maskBit | 126);
    frame.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    frame.push_back(static_cast<std::uint8_t>(payload.size() & 0xff));
  } else {
    frame.push_back(maskBit | 127);
    for (int i = 7; i >= 0; --i)
      frame.push_back(static_cast<std::uint8_t>((std::uint64_t{payload.size()} >> (8 * i)) & 0xff));
  }
  if (mask) {
    std::uint8_t key[4];
    if (RAND_bytes(key, 4) != 1) return false;
    frame.insert(frame.end(), key, key + 4);
    std::size_t start = frame.size();
    frame.insert(frame.end(), payload.begin(), payload.end());
    for (std::size_t i = 0; i < payload.size(); ++i)
      frame[start + i] ^= key[i & 3];
  } else {
    frame.insert(frame.end(), payload.begin(), payload.end());
  }
  return socket_->write(std::move(frame));
}

bool WebSocket::add(std::string_view text) {
  if (state_ != State::open) return false;
  return sendFrame(1, base::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool WebSocket::add(base::ByteView binary) {
  if (state_ != State::open) return false;
  return sendFrame(2, binary);
}

bool WebSocket::add(const Message& message) {
  if (const auto* text = std::get_if<std::string>(&message)) return add(std::string_view(*text));
  return add(base::ByteView(std::get<base::Bytes>(message)));
}

void WebSocket::close(std::optional<int> code, std::string_view reason) {
  if (state_ != State::open) return;
  state_ = State::closing;
  closeSent_ = true;
  base::Bytes payload;
  if (code) {
    payload.push_back(static_cast<std::uint8_t>((*code >> 8) & 0xff));
    payload.push_back(static_cast<std::uint8_t>(*code & 0xff));
    // A close frame carries at most 125 bytes; cut the reason on a character boundary.
    std::size_t take = std::min<std::size_t>(reason.size(), 123);
    while (take > 0 && take < reason.size() && (static_cast<std::uint8_t>(reason[take]) & 0xc0) == 0x80)
      --take;
    payload.insert(payload.end(), reason.begin(), reason.begin() + static_cast<std::ptrdiff_t>(take));
  }
  sendFrame(8, payload);
  if (pingTimer_) pingTimer_->cancel();
  closeTimer_ = std::make_unique<asio::steady_timer>(socket_->executor(), closeWait);
  closeTimer_->async_wait([self = shared_from_this()](const boost::system::error_code& error) {
    if (!error) self->socket_->destroy();
  });
}

void WebSocket::fail(int code) {
  if (finished_) return;
  if (!closeSent_) {
    closeSent_ = true;
    std::uint8_t payload[2] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xff)};
    sendFrame(8, base::ByteView(payload, 2));
  }
  state_ = State::closing;
  socket_->endAfterWriting();
  finish();
}

void WebSocket::finish() {
  if (finished_) return;
  finished_ = true;
  state_ = State::closed;
  if (pingTimer_) pingTimer_->cancel();
  pingTimer_.reset();
  if (!socket_->destroyed()) {
    // The close frame may still be on its way out; a peer that never takes it does not keep us.
    socket_->endAfterWriting();
    closeTimer_ = std::make_unique<asio::steady_timer>(socket_->executor(), closeWait);
    closeTimer_->async_wait([socket = socket_](const boost::system::error_code& error) {
      if (!error) socket->destroy();
    });
  } else if (closeTimer_) {
    closeTimer_->cancel();
  }
  inBuffer_.clear();
  inStart_ = 0;
  message_.clear();
  auto done = std::move(listener_.done);
  listener_ = {};
  if (done) done();
}

void WebSocket::setPingInterval(std::chrono::milliseconds interval) {
  pingInterval_ = interval;
  if (pingTimer_) pingTimer_->cancel();
  pingTimer_.reset();
  if (interval.count() <= 0 || state_ != State::open) return;
  awaitingPong_ = false;
  pingTimer_ = std::make_unique<asio::steady_timer>(socket_->executor(), interval);
  asio::steady_timer* timer = pingTimer_.get();
  std::weak_ptr<WebSocket> weak = shared_from_this();
  timer->async_wait([weak, timer](const boost::system::error_code& error) {
    auto self = weak.lock();
    if (error || !self || self->pingTimer_.get() != timer) return;
    self->ping();
  });
}

void WebSocket::ping() {
  if (state_ != State::open) return;
  if (awaitingPong_) {
    close(1001);
    return;
  }
  sendFrame(9, {});
  awaitingPong_ = true;
  pingTimer_->expires_after(pingInterval_);
  asio::steady_timer* timer = pingTimer_.get();
  std::weak_ptr<WebSocket> weak = shared_from_this();
  timer->async_wait([weak, timer](const boost::system::error_code& error) {
    auto self = weak.lock();
    if (error || !self || self->pingTimer_.get() != timer) return;
    self->ping();
  });
}

}  // namespace relay
