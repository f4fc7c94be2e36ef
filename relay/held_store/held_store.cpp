#include "relay/held_store/held_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/json.h"
#include "base/private_file.h"
#include "relay/wire/hub_wire.h"

namespace relay {

namespace {

constexpr std::size_t kMinBody = 9;
constexpr std::size_t kMaxBody = 66'112;
constexpr std::int64_t kMaxTime = 8'640'000'000'000'000;

void putBig(base::Bytes& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getBig(base::ByteView in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value = (value << 8) | in[at + i];
  return value;
}

// Hex as bytes, two characters at a time; the hub only ever hands in its own lower-case hex.
void putHex(base::Bytes& out, const std::string& hex, std::size_t bytes) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  for (std::size_t i = 0; i < bytes; ++i) {
    const int high = 2 * i < hex.size() ? nibble(hex[2 * i]) : 0;
    const int low = 2 * i + 1 < hex.size() ? nibble(hex[2 * i + 1]) : 0;
    out.push_back(static_cast<std::uint8_t>((high << 4) | low));
  }
}

// UTF-8 as it should be: each maximal ill-formed subpart becomes one U+FFFD, the usual lenient reading.
std::string utf8Replaced(base::ByteView bytes) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t lead = bytes[i];
    std::size_t need = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool whole = true;
    for (std::size_t k = 0; k < need; ++k, ++j) {
      const std::uint8_t next = j < bytes.size() ? bytes[j] : 0;
      const std::uint8_t from = k == 0 ? low : 0x80, to = k == 0 ? high : 0xBF;
      if (j >= bytes.size() || next < from || next > to) {
        whole = false;
        break;
      }
    }
    if (whole) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), j - i);
    } else {
      out += kReplacement;
    }
    i = j;
  }
  return out;
}

struct Decoded {
  std::uint64_t n = 0;
  std::optional<StoredHeld> item;
};

std::optional<Decoded> decode(base::ByteView body) {
  if (body.size() < 9) return std::nullopt;
  const std::uint8_t kind = body[0];
  const std::uint64_t n = getBig(body, 1, 8);
  if (n == 0 || (n >> 63) != 0) return std::nullopt;
  if (kind == 3) {
    if (body.size() != 9) return std::nullopt;
    return Decoded{n, std::nullopt};
  }
  if ((kind != 1 && kind != 2) || body.size() < 17) return std::nullopt;
  const auto at = static_cast<std::int64_t>(getBig(body, 9, 8));
  if (at > kMaxTime || at < -kMaxTime) return std::nullopt;
  StoredHeld item;
  item.seq = n;
  item.at = at;
  if (kind == 1) {
    if (body.size() < 35) return std::nullopt;
    const std::size_t length = getBig(body, 33, 2);
    if (body.size() < 35 + length) return std::nullopt;
    item.to = base::toHex(body.subspan(17, 16));
    if (length > 0) item.byDevice = utf8Replaced(body.subspan(35, length));
    item.frame.assign(body.begin() + 35 + static_cast<std::ptrdiff_t>(length), body.end());
  } else {
    if (body.size() < 66) return std::nullopt;
    item.room = (body[17] == 1 ? "ro:" : "") + base::toHex(body.subspan(18, 16));
    item.hash = base::toHex(body.subspan(34, 32));
    item.frame.assign(body.begin() + 66, body.end());
  }
  return Decoded{n, std::move(item)};
}

base::Bytes record(const base::Bytes& body) {
  base::Bytes out;
  out.reserve(8 + body.size());
  putBig(out, body.size(), 4);
  putBig(out, HeldStore::crc32(body), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

HeldStore::HeldStore(std::filesystem::path folder, HubClock& clock, HubWorker& worker)
    : folder_(std::move(folder)), clock_(clock), worker_(worker) {}

HeldStore::~HeldStore() {
  clock_.cancel(timer_);
  closeFile();
}

std::uint32_t HeldStore::crc32(base::ByteView bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes)
    crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string HeldStore::segmentName(std::int64_t segment) {
  char name[32];
  std::snprintf(name, sizeof name, "seg-%08lld.log", static_cast<long long>(segment));
  return name;
}

base::Bytes HeldStore::encode(const StoredHeld& item) {
  base::Bytes body;
  if (item.to) {
    body.push_back(1);
    putBig(body, item.seq, 8);
    putBig(body, static_cast<std::uint64_t>(item.at), 8);
    putHex(body, *item.to, 16);
    const std::string device = item.byDevice.value_or("");
    const std::size_t length = std::min<std::size_t>(device.size(), 0xffff);
    putBig(body, length, 2);
    body.insert(body.end(), device.begin(), device.begin() + static_cast<std::ptrdiff_t>(length));
  } else {
    const std::string room = item.room.value_or("");
    const bool ro = room.rfind("ro:", 0) == 0;
    body.push_back(2);
    putBig(body, item.seq, 8);
    putBig(body, static_cast<std::uint64_t>(item.at), 8);
    body.push_back(ro ? 1 : 0);
    putHex(body, ro ? room.substr(3) : room, 16);
    putHex(body, item.hash.value_or(""), 32);
  }
  body.insert(body.end(), item.frame.begin(), item.frame.end());
  return record(body);
}

base::Bytes HeldStore::encodeDrop(std::uint64_t n) {
  base::Bytes body;
  body.push_back(3);
  putBig(body, n, 8);
  return record(body);
}

std::uint64_t HeldStore::addMail(const std::string& to, std::int64_t at,
                                 const std::optional<std::string>& byDevice, base::ByteView frame) {
  StoredHeld item;
  item.at = at;
  item.to = to;
  item.byDevice = byDevice;
  item.frame.assign(frame.begin(), frame.end());
  return add(std::move(item));
}

std::uint64_t HeldStore::addKept(const std::string& room, const std::string& hash, std::int64_t at,
                                 base::ByteView frame) {
  StoredHeld item;
  item.at = at;
  item.room = room;
  item.hash = hash;
  item.frame.assign(frame.begin(), frame.end());
  return add(std::move(item));
}

std::uint64_t HeldStore::add(StoredHeld item) {
  if (!loaded_ || closed_ || failed_ || item.frame.size() > kLargestFrame) return 0;
  const std::uint64_t n = nextSeq_++;
  item.seq = n;
  base::Bytes bytes = encode(item);
  const std::size_t size = bytes.size();
  queue(std::move(bytes));
  note(n, std::move(item), segment_, size);
  return n;
}

void HeldStore::note(std::uint64_t n, StoredHeld item, std::int64_t segment, std::size_t size) {
  records_[n] = Record{std::move(item), segment, size};
  live_[segment].insert(n);
  liveBytes_ += static_cast<std::int64_t>(size);
}

void HeldStore::forget(std::uint64_t n) {
  const auto it = records_.find(n);
  if (it == records_.end()) return;
  live_[it->second.segment].erase(n);
  liveBytes_ -= static_cast<std::int64_t>(it->second.size);
  records_.erase(it);
}

void HeldStore::startSegment() {
  live_[segment_];
  pending_.emplace_back(base::bytesOf(wire::kHeldMagic), segment_);
  sizes_[segment_] = 8;
}

void HeldStore::queue(base::Bytes bytes) {
  const auto length = static_cast<std::int64_t>(bytes.size());
  if (sizes_[segment_] > 8 && sizes_[segment_] + length > kSegmentLimit) {
    ++segment_;
    startSegment();
  }
  pending_.emplace_back(std::move(bytes), segment_);
  sizes_[segment_] += length;
  if (!timer_) {
    timer_ = clock_.after(kWriteDelayMs, [this] {
      timer_ = 0;
      flushNow();
      maybeCompact();
    });
  }
}

void HeldStore::drop(std::uint64_t n) {
  if (n == 0 || !records_.count(n)) return;
  forget(n);
  if (loaded_ && !closed_ && !failed_) queue(encodeDrop(n));
}

void HeldStore::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fileSegment_ = -1;
}

void HeldStore::whenWritten(std::function<void()> done) {
  if (failed_ || closed_ || pending_.empty()) {
    done();
    return;
  }
  written_.push_back(std::move(done));
}

void HeldStore::written() {
  auto waiting = std::move(written_);
  written_.clear();
  for (auto& done : waiting)
    done();
}

void HeldStore::flushNow() {
  clock_.cancel(timer_);
  timer_ = 0;
  if (failed_ || pending_.empty()) {
    written();
    return;
  }
  base::Bytes buffer;
  auto writeOut = [&]() {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::write(fd_, buffer.data() + done, buffer.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::strerror(errno));
      }
      done += static_cast<std::size_t>(n);
    }
    buffer.clear();
  };
  try {
    for (auto& [bytes, segment] : pending_) {
      if (segment != fileSegment_) {
        if (fd_ >= 0) writeOut();
        closeFile();
        const auto path = folder_ / segmentName(segment);
        fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
        fileSegment_ = segment;
      }
      buffer.insert(buffer.end(), bytes.begin(), bytes.end());
      if (buffer.size() >= kWriteChunk) writeOut();
    }
    if (!buffer.empty()) writeOut();
    pending_.clear();
  } catch (const std::exception& e) {
    fail(std::string("could not write: ") + e.what());
  }
  written();
}

void HeldStore::fail(const std::string& text) {
  if (failed_) return;
  failed_ = true;
  pending_.clear();
  std::cerr << "relay: what is held for people away is kept in memory only from now: " << text << "\n";
}

std::int64_t HeldStore::diskBytes() const {
  std::int64_t n = 0;
  for (const auto& [segment, size] : sizes_)
    n += size;
  return n;
}

void HeldStore::maybeCompact() {
  if (compacting_ || !loaded_ || closed_ || failed_) return;
  std::optional<std::int64_t> oldest;
  for (const auto& [segment, size] : sizes_) {
    if (segment != segment_) {
      oldest = segment;
      break;
    }
  }
  if (!oldest) return;
  const auto& live = live_[*oldest];
  if (!live.empty() && diskBytes() <= 2 * liveBytes_ + kCompactionSlack) return;
  compacting_ = true;
  for (const std::uint64_t n : std::vector<std::uint64_t>(live.begin(), live.end())) {
    StoredHeld item = records_.at(n).item;
    base::Bytes bytes = encode(item);
    const std::size_t size = bytes.size();
    forget(n);
    queue(std::move(bytes));
    note(n, std::move(item), segment_, size);
  }
  flushNow();
  retire(*oldest);
}

// The copies reach the disk before the old segment goes, so a crash in between loses nothing. Waiting for
// the disk can take long on a busy drive, so the worker does it while the loop goes on queueing and writing
// to the current segment; fsync through a fresh descriptor covers what the loop wrote through its own.
void HeldStore::retire(std::int64_t segment) {
  std::vector<std::filesystem::path> later;
  for (const auto& [number, size] : sizes_)
    if (number > segment) later.push_back(folder_ / segmentName(number));
  std::weak_ptr<HeldStore*> weak = self_;
  HubClock* clock = &clock_;
  worker_.aside([later = std::move(later), weak, clock, segment] {
    for (const auto& path : later) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
      }
    }
    clock->post([weak, segment] {
      if (auto self = weak.lock()) (*self)->retired(segment);
    });
  });
}

void HeldStore::retired(std::int64_t segment) {
  if (!closed_ && !failed_) {
    std::error_code ignored;
    std::filesystem::remove(folder_ / segmentName(segment), ignored);
    sizes_.erase(segment);
    live_.erase(segment);
  }
  compacting_ = false;
  if (!closed_) maybeCompact();
}

void HeldStore::close(std::optional<std::int64_t> since) {
  if (closed_ || !loaded_) return;
  flushNow();
  closed_ = true;
  if (fd_ >= 0) ::fsync(fd_);
  closeFile();
  if (since && !failed_) {
    try {
      base::OrderedJson mark;
      mark["since"] = *since;
      base::writePrivateFile(folder_ / "clean.json", mark.dump());
    } catch (const std::exception&) {
    }
  }
}

std::vector<StoredHeld> HeldStore::load() {
  loaded_ = true;
  try {
    base::ensurePrivateFolder(folder_);
  } catch (const std::exception& e) {
    fail("could not make " + folder_.string() + ": " + e.what());
    return {};
  }
  const auto cleanPath = folder_ / "clean.json";
  std::error_code error;
  if (std::filesystem::exists(cleanPath, error)) {
    try {
      if (const auto bytes = base::readFileBytes(cleanPath)) {
        const auto json = base::parseJson(base::textOf(*bytes));
        if (json && json->is_object() && json->contains("since") && (*json)["since"].is_number_integer())
          since_ = (*json)["since"].get<std::int64_t>();
      }
    } catch (const std::exception&) {
    }
    std::filesystem::remove(cleanPath, error);
  }
  std::vector<std::int64_t> numbers;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 16 || name.rfind("seg-", 0) != 0 || name.compare(12, 4, ".log") != 0) continue;
    if (!std::all_of(name.begin() + 4, name.begin() + 12, [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    numbers.push_back(std::stoll(name.substr(4, 8)));
  }
  std::sort(numbers.begin(), numbers.end());
  for (const std::int64_t number : numbers) {
    base::Bytes bytes;
    try {
      bytes = base::readFileBytes(folder_ / segmentName(number)).value_or(base::Bytes{});
    } catch (const std::exception&) {
    }
    sizes_[number] = static_cast<std::int64_t>(bytes.size());
    live_[number];
    replay(bytes, [&](std::uint64_t n, std::optional<StoredHeld> item, std::size_t size) {
      if (n >= nextSeq_) nextSeq_ = n + 1;
      forget(n);
      if (item) note(n, std::move(*item), number, size);
    });
  }
  segment_ = numbers.empty() ? 1 : numbers.back() + 1;
  startSegment();
  std::vector<StoredHeld> out;
  out.reserve(records_.size());
  for (const auto& [n, record] : records_)
    out.push_back(record.item);
  std::sort(out.begin(), out.end(), [](const StoredHeld& a, const StoredHeld& b) { return a.seq < b.seq; });
  return out;
}

std::size_t HeldStore::replay(base::ByteView bytes, const OnRecord& onRecord) {
  if (bytes.size() < 8 || base::textOf(bytes.first(8)) != wire::kHeldMagic) return 0;
  std::size_t at = 8;
  while (bytes.size() - at >= 8) {
    const std::size_t n = getBig(bytes, at, 4);
    if (n < kMinBody || n > kMaxBody || bytes.size() - at - 8 < n) break;
    const auto body = bytes.subspan(at + 8, n);
    if (crc32(body) != getBig(bytes, at + 4, 4)) break;
    auto decoded = decode(body);
    if (!decoded) break;
    onRecord(decoded->n, std::move(decoded->item), n + 8);
    at += n + 8;
  }
  return at;
}

}  // namespace relay
