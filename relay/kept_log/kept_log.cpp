#include "relay/kept_log/kept_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>

#include "base/private_file.h"

namespace relay {

// One compaction or whole rewrite. It runs once: on the worker, or on the loop when the log stops first
// and cannot wait for the worker to get to it.
struct KeptLog::Job {
  std::mutex mutex;
  std::function<std::int64_t()> work;
  bool compaction = false;
  bool ran = false;
  std::int64_t result = -1;
  std::string error;

  void run() {
    std::lock_guard<std::mutex> lock(mutex);
    if (ran) return;
    ran = true;
    try {
      result = work();
    } catch (const std::exception& e) {
      error = e.what();
    }
    work = nullptr;
  }
};

namespace {

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    if (c < 0x80) {
      n = 0;
    } else if ((c >> 5) == 0x6) {
      n = 1;
    } else if ((c >> 4) == 0xe) {
      n = 2;
    } else if ((c >> 3) == 0x1e) {
      n = 3;
    } else {
      return false;
    }
    if (n > 0 && i + n >= text.size()) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

std::string lineOf(const std::string& key, const base::Json& value) {
  base::OrderedJson line;
  line["s"] = key;
  line["x"] = base::OrderedJson::parse(value.dump());
  return line.dump(-1, ' ', false, base::OrderedJson::error_handler_t::replace);
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

bool isOlderWhole(std::string_view text) {
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] != '{') return false;
  if (text.find("\n{") != std::string_view::npos) return false;
  const auto json = base::parseJson(text);
  return json && json->is_object() && !json->contains("s") && !json->contains("d");
}

}  // namespace

KeptLog::KeptLog(std::filesystem::path file, HubClock& clock, HubWorker& worker)
    : file_(std::move(file)), clock_(clock), worker_(worker) {}

KeptLog::~KeptLog() = default;

KeptLog::Entries KeptLog::load(const Whole& whole) {
  Entries map;
  lines_ = 0;
  std::optional<base::Bytes> bytes;
  try {
    bytes = base::readFileBytes(file_);
  } catch (const std::exception&) {
    wholeDue_ = true;
    return map;
  }
  if (!bytes) return map;
  const std::string text = base::textOf(*bytes);
  if (!validUtf8(text)) {
    wholeDue_ = true;
    return map;
  }
  bool done = false;
  if (whole && isOlderWhole(text)) {
    try {
      for (auto& [key, value] : whole(*base::parseJson(text)))
        map.put(key, value);
      wholeDue_ = true;
      done = true;
    } catch (const std::exception&) {
      map.clear();
    }
  }
  if (!done) {
    replay(text, map);
    lines_ = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
  }
  liveKeys_ = map.size();
  return map;
}

void KeptLog::set(const std::string& key, const base::Json& value) {
  pendingLines_.push_back(lineOf(key, value));
}

void KeptLog::remove(const std::string& key) {
  base::OrderedJson line;
  line["d"] = key;
  pendingLines_.push_back(line.dump(-1, ' ', false, base::OrderedJson::error_handler_t::replace));
}

bool KeptLog::append(const std::string& text) {
  try {
    if (file_.has_parent_path()) base::ensurePrivateFolder(file_.parent_path());
    const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(std::strerror(errno));
    const char* data = text.data();
    std::size_t left = text.size();
    std::string error;
    if (::fchmod(fd, 0600) != 0) error = std::strerror(errno);
    while (error.empty() && left > 0) {
      const ssize_t n = ::write(fd, data, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = std::strerror(errno);
        break;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
    ::close(fd);
    if (!error.empty()) throw std::runtime_error(error);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "relay: " << file_.string() << " could not be written (" << firstLine(e.what()) << ")\n";
    return false;
  }
}

void KeptLog::flush(std::size_t liveKeys, const All& all) {
  liveKeys_ = liveKeys;
  if (job_) return;
  if (wholeDue_ && all) {
    wholeDue_ = false;
    pendingLines_.clear();
    std::vector<std::string> lines;
    for (const auto& [key, value] : all())
      lines.push_back(lineOf(key, value));
    const auto count = static_cast<std::int64_t>(lines.size());
    auto file = file_;
    startJob(
        [file, text = joinLines(lines), count] {
          if (file.has_parent_path()) base::ensurePrivateFolder(file.parent_path());
          base::writePrivateFile(file, text);
          return count;
        },
        false);
    return;
  }
  if (pendingLines_.empty()) return;
  const std::string text = joinLines(pendingLines_);
  const auto count = static_cast<std::int64_t>(pendingLines_.size());
  pendingLines_.clear();
  if (!append(text)) {
    // The lines are not on disk: the next flush that has the whole map writes everything again.
    wholeDue_ = true;
    return;
  }
  lines_ += count;
  if (static_cast<std::int64_t>(liveKeys_) + kCompactAfter < lines_) {
    auto file = file_;
    startJob(
        [file]() -> std::int64_t {
          const auto bytes = base::readFileBytes(file);
          if (!bytes) return 0;
          Entries map;
          replay(base::textOf(*bytes), map);
          std::vector<std::string> lines;
          for (const auto& [key, value] : map)
            lines.push_back(lineOf(key, value));
          base::writePrivateFile(file, joinLines(lines));
          return static_cast<std::int64_t>(map.size());
        },
        true);
  }
}

void KeptLog::startJob(std::function<std::int64_t()> work, bool compaction) {
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  job->compaction = compaction;
  job_ = job;
  std::weak_ptr<KeptLog*> weak = self_;
  HubClock* clock = &clock_;
  worker_.aside([job, weak, clock] {
    job->run();
    clock->post([job, weak] {
      if (auto self = weak.lock()) (*self)->finish(job);
    });
  });
}

void KeptLog::finish(const std::shared_ptr<Job>& job) {
  if (job_ != job) return;
  job_ = nullptr;
  if (!job->error.empty()) {
    std::cerr << "relay: " << file_.string()
              << (job->compaction ? " could not be compacted (" : " could not be written (")
              << firstLine(job->error) << ")\n";
    if (!job->compaction) wholeDue_ = true;
  } else {
    lines_ = job->result;
  }
  if (!pendingLines_.empty()) flush(liveKeys_);
}

void KeptLog::flushNow(const All& all, std::size_t liveKeys) {
  // A compaction or rewrite still under way would rename its copy over the lines written here.
  if (auto job = job_) {
    job->run();
    job_ = nullptr;
    if (job->error.empty()) {
      lines_ = job->result;
    } else if (!job->compaction) {
      wholeDue_ = true;
    }
  }
  try {
    if (file_.has_parent_path()) base::ensurePrivateFolder(file_.parent_path());
    if (wholeDue_) {
      wholeDue_ = false;
      pendingLines_.clear();
      std::vector<std::string> lines;
      if (all)
        for (const auto& [key, value] : all())
          lines.push_back(lineOf(key, value));
      base::writePrivateFile(file_, joinLines(lines));
      lines_ = static_cast<std::int64_t>(liveKeys);
      return;
    }
  } catch (const std::exception& e) {
    std::cerr << "relay: " << file_.string() << " could not be written (" << firstLine(e.what()) << ")\n";
    return;
  }
  if (pendingLines_.empty()) return;
  const std::string text = joinLines(pendingLines_);
  const auto count = static_cast<std::int64_t>(pendingLines_.size());
  pendingLines_.clear();
  if (append(text)) {
    lines_ += count;
  } else {
    wholeDue_ = true;
  }
}

void KeptLog::replay(std::string_view text, Entries& map) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (!line.empty()) {
      const auto json = base::parseJson(line);
      if (json && json->is_object()) {
        const auto s = json->find("s");
        const auto d = json->find("d");
        if (s != json->end() && s->is_string()) {
          const auto x = json->find("x");
          map.put(s->get<std::string>(), x == json->end() ? base::Json() : *x);
        } else if (d != json->end() && d->is_string()) {
          map.erase(d->get<std::string>());
        }
      }
    }
    if (end == text.size()) break;
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

}  // namespace relay
