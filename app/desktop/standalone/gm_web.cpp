#include "app/desktop/standalone/gm_web.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace desktop {
namespace fs = std::filesystem;
namespace {

constexpr const char* kEnvironment = "ZELKO_GMSIDECAR";
constexpr const char* kNoHelper = "This copy has no Google Messages helper";
constexpr const char* kNotRunning = "The Google Messages helper is not running";
constexpr const char* kNoAnswer = "Google Messages did not answer";
constexpr const char* kStopped = "The Google Messages helper stopped";
constexpr const char* kCouldNotStart = "The Google Messages helper could not start (";
constexpr const char* kUnreadable = "Google Messages gave an answer this app cannot read";
constexpr const char* kPhoneSilent = "Your phone isn't answering Google Messages";

std::string textForm(const base::Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string textOf(const base::Json& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? "" : textForm(*found);
}

bool isFile(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// A helper must not outlive the app, even one that is killed: the kernel ends it with its parent.
void dieWithParent(gpointer) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

}  // namespace

struct GmWeb::Process {
  GSubprocess* subprocess = nullptr;
  GDataInputStream* out = nullptr;
  GOutputStream* in = nullptr;
  GCancellable* cancel = g_cancellable_new();
  std::deque<std::string> queue;
  bool writing = false;

  ~Process() {
    g_cancellable_cancel(cancel);
    // Does nothing for a helper that has already ended.
    if (subprocess) g_subprocess_send_signal(subprocess, SIGTERM);
    if (out) g_object_unref(out);
    if (subprocess) g_object_unref(subprocess);
    g_object_unref(cancel);
  }
};

GmWeb& GmWeb::instance() {
  static GmWeb shared;
  return shared;
}

GmWeb::GmWeb(base::Clock& clock) : clock_(clock) {}

GmWeb::~GmWeb() {
  stop();
}

std::optional<fs::path> GmWeb::find(const std::function<std::optional<std::string>(const char*)>& env,
                                    const fs::path& programFolder) {
  if (auto named = env(kEnvironment); named && !named->empty() && isFile(*named)) return fs::path(*named);
  for (const fs::path& candidate :
       {programFolder / ".." / "Helpers" / "gmsidecar", programFolder / "gmsidecar"})
    if (isFile(candidate)) return candidate;
  return std::nullopt;
}

fs::path GmWeb::programFolder() {
  std::error_code ignored;
  return fs::read_symlink("/proc/self/exe", ignored).parent_path();
}

void GmWeb::start(const fs::path& dataFolder) {
  const auto env = [](const char* name) -> std::optional<std::string> {
    const char* value = g_getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  startWith(find(env, programFolder()), dataFolder / "gmessages");
}

void GmWeb::startWith(std::optional<fs::path> program, fs::path folder) {
  program_ = std::move(program);
  folder_ = std::move(folder);
  if (program_) spawn();
}

void GmWeb::stop() {
  restartTimer_.cancel();
  lifetime_.renew();
  if (process_) {
    process_.reset();
    connected_ = false;
    failPending(kStopped);
  }
}

void GmWeb::spawn() {
  if (!program_ || !folder_) return;
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(GSubprocessFlags(
      G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_set_child_setup(launcher, dieWithParent, nullptr, nullptr);
  GError* error = nullptr;
  const std::string program = program_->string();
  const std::string folder = folder_->string();
  GSubprocess* subprocess =
      g_subprocess_launcher_spawn(launcher, &error, program.c_str(), "--dir", folder.c_str(), nullptr);
  g_object_unref(launcher);
  if (!subprocess) {
    problem_ = kCouldNotStart + std::string(error ? error->message : "") + ")";
    g_clear_error(&error);
    notify();
    return;
  }
  auto process = std::make_shared<Process>();
  process->subprocess = subprocess;
  process->out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(subprocess));
  g_data_input_stream_set_newline_type(process->out, G_DATA_STREAM_NEWLINE_TYPE_LF);
  process->in = g_subprocess_get_stdin_pipe(subprocess);
  process_ = process;
  readFrom(process);

  struct Waiting {
    std::weak_ptr<Process> process;
    GmWeb* owner;
    std::weak_ptr<void> alive;
  };
  g_subprocess_wait_async(
      subprocess, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* waiting = static_cast<Waiting*>(data);
        g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr);
        auto process = waiting->process.lock();
        if (process && !waiting->alive.expired()) waiting->owner->ended(process.get());
        delete waiting;
      },
      new Waiting{process, this, lifetime_.token()});
}

namespace {

struct Reading {
  std::shared_ptr<void> process;
  GDataInputStream* out;
  GCancellable* cancel;
  GmWeb* owner;
  std::weak_ptr<void> alive;
};

}  // namespace

void GmWeb::readFrom(std::shared_ptr<Process> process) {
  auto* reading = new Reading{process, process->out, process->cancel, this, lifetime_.token()};
  g_data_input_stream_read_line_async(process->out, G_PRIORITY_DEFAULT, process->cancel, &GmWeb::lineRead,
                                      reading);
}

void GmWeb::lineRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* reading = static_cast<Reading*>(data);
  gsize length = 0;
  char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
  if (!line || reading->alive.expired()) {
    g_free(line);
    delete reading;
    return;
  }
  std::string text(line, length);
  g_free(line);
  // Only whole UTF-8 lines are read; anything else is not the helper speaking.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) reading->owner->heard(text);
  if (reading->alive.expired()) {
    delete reading;
    return;
  }
  // The reader keeps its process until the output ends, so the last lines of an ended helper are heard.
  g_data_input_stream_read_line_async(reading->out, G_PRIORITY_DEFAULT, reading->cancel, &GmWeb::lineRead,
                                      reading);
}

void GmWeb::ended(Process* process) {
  if (process != process_.get()) return;
  process_.reset();
  connected_ = false;
  failPending(kStopped);
  notify();
  restartTimer_.cancel();
  const int power = std::clamp(restarts_, 0, 6);
  const int seconds = std::clamp(1 << power, 1, 60);
  ++restarts_;
  restartTimer_ = base::Timer(
      std::chrono::seconds(seconds), [this] { spawn(); }, clock_);
}

void GmWeb::failPending(const std::string& sentence) {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, completer] : pending)
    if (!completer.isCompleted()) completer.completeError(GmWebError(sentence));
}

void GmWeb::heard(const std::string& line) {
  auto parsed = base::parseJson(line);
  if (!parsed || !parsed->is_object()) return;
  const base::Json& object = *parsed;
  auto id = object.find("id");
  if (id != object.end() && id->is_number()) {
    const auto number = static_cast<std::int64_t>(std::trunc(id->get<double>()));
    auto found = pending_.find(number);
    if (found == pending_.end()) return;
    base::Completer<base::Json> completer = std::move(found->second);
    pending_.erase(found);
    if (auto error = object.find("error"); error != object.end() && !error->is_null()) {
      completer.completeError(GmWebError(textForm(*error)));
      return;
    }
    auto ok = object.find("ok");
    completer.complete(ok == object.end() ? base::Json(nullptr) : *ok);
    return;
  }
  auto event = object.find("ev");
  if (event != object.end() && event->is_string()) onEvent(event->get<std::string>(), object);
}

void GmWeb::onEvent(const std::string& event, const base::Json& line) {
  if (event == "ready") {
    restarts_ = 0;
    refresh();
  } else if (event == "connected") {
    connected_ = true;
    problem_.reset();
    refresh();
  } else if (event == "qr") {
    qr_ = textOf(line, "url");
    notify();
  } else if (event == "emoji") {
    emoji_ = textOf(line, "emoji");
    notify();
  } else if (event == "paired") {
    qr_.reset();
    emoji_.reset();
    paired_ = true;
    problem_.reset();
    notify();
    refresh();
    watchConnection();
  } else if (event == "pair_failed") {
    qr_.reset();
    emoji_.reset();
    problem_ = textOf(line, "why");
    notify();
  } else if (event == "unpaired") {
    paired_ = false;
    connected_ = false;
    conversations_.clear();
    problem_ = textOf(line, "why");
    notify();
    changes_.add(-1);
  } else if (event == "inactive") {
    inactive_ = true;
    notify();
    changes_.add(-1);
  } else if (event == "active") {
    inactive_ = false;
    notify();
    refresh();
  } else if (event == "phone") {
    if (base::readTrue(line, "responding")) {
      problem_.reset();
    } else {
      problem_ = kPhoneSilent;
    }
    notify();
  } else if (event == "conversation") {
    auto data = line.find("data");
    if (data == line.end() || !data->is_object() || !data->contains("id")) return;
    conversations_.set(textForm((*data)["id"]), *data);
    changes_.add(-1);
  } else if (event == "message") {
    auto data = line.find("data");
    if (data == line.end() || !data->is_object() || !data->contains("conv")) return;
    changes_.add(threadOf(textForm((*data)["conv"])));
    changes_.add(-1);
  }
}

void GmWeb::writeLine(std::string line) {
  process_->queue.push_back(std::move(line));
  if (!process_->writing) writeNext();
}

void GmWeb::writeNext() {
  // One write at a time on the pipe, in order; the helper may be slow to read.
  if (!process_ || process_->queue.empty()) return;
  struct Writing {
    std::shared_ptr<Process> process;
    std::string text;
    GmWeb* owner;
    std::weak_ptr<void> alive;
  };
  auto* writing = new Writing{process_, std::move(process_->queue.front()), this, lifetime_.token()};
  process_->queue.pop_front();
  process_->writing = true;
  g_output_stream_write_all_async(
      process_->in, writing->text.data(), writing->text.size(), G_PRIORITY_DEFAULT, process_->cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* done = static_cast<Writing*>(data);
        g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, nullptr);
        done->process->writing = false;
        if (!done->alive.expired() && done->owner->process_ == done->process) done->owner->writeNext();
        delete done;
      },
      writing);
}

base::Task<base::Json> GmWeb::ask(std::string op, base::Json arguments) {
  if (!process_) throw GmWebError(program_ ? kNotRunning : kNoHelper);
  const std::int64_t id = nextId_++;
  base::Completer<base::Json> completer;
  pending_.emplace(id, completer);
  base::OrderedJson request;
  request["id"] = id;
  request["op"] = op;
  if (arguments.is_object())
    for (const auto& [key, value] : arguments.items())
      request[key] = value;
  writeLine(request.dump() + "\n");

  co_await base::boundTo(lifetime_);
  base::Json result;
  try {
    result = co_await base::timeout(completer.task(), kAnswerLimit, clock_);
  } catch (const base::TimeoutError&) {
    pending_.erase(id);
    throw GmWebError(kNoAnswer);
  }
  if (result.is_null()) co_return base::Json::object();
  if (!result.is_object()) throw GmWebError(kUnreadable);
  co_return result;
}

base::Task<void> GmWeb::refresh() {
  co_await base::boundTo(lifetime_);
  try {
    const base::Json status = co_await ask(std::string("status"));
    paired_ = base::readTrue(status, "paired");
    connected_ = base::readTrue(status, "connected");
    phone_ = textOf(status, "phone");
    notify();
    if (!paired_) co_return;
    // Built apart from the await: GCC 12 cannot keep literal arrays of a braced list in a coroutine frame.
    base::Json arguments = base::Json::object();
    arguments["count"] = kConversationCount;
    const base::Json listed = co_await ask(std::string("conversations"), std::move(arguments));
    conversations_.clear();
    if (auto items = listed.find("items"); items != listed.end() && items->is_array())
      for (const auto& item : *items)
        if (item.is_object() && item.contains("id")) conversations_.set(textForm(item["id"]), item);
    changes_.add(-1);
    notify();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> GmWeb::watchConnection() {
  co_await base::boundTo(lifetime_);
  for (int round = 0; round < kWatchRounds; ++round) {
    if (!paired_ || connected_) co_return;
    co_await base::sleep(kWatchStep, clock_);
    co_await refresh();
  }
}

base::Task<void> GmWeb::pair() {
  problem_.reset();
  notify();
  co_await ask(std::string("pair"));
}

base::Task<std::optional<std::string>> GmWeb::pairGoogle(std::map<std::string, std::string> cookies) {
  problem_.reset();
  emoji_.reset();
  notify();
  base::Json jar = base::Json::object();
  for (const auto& [name, value] : cookies)
    jar[name] = value;
  try {
    base::Json arguments = base::Json::object();
    arguments["cookies"] = std::move(jar);
    co_await ask(std::string("pair_google"), std::move(arguments));
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& failure) {
    co_return std::string(failure.what());
  }
  co_return std::nullopt;
}

base::Task<void> GmWeb::unpair() {
  co_await ask(std::string("unpair"));
  paired_ = false;
  conversations_.clear();
  notify();
  changes_.add(-1);
}

std::uint32_t GmWeb::hash(std::string_view text) {
  std::uint32_t value = 0x811C9DC5u;
  glong units = 0;
  gunichar2* utf16 = g_utf8_to_utf16(text.data(), static_cast<glong>(text.size()), nullptr, &units, nullptr);
  for (glong i = 0; utf16 && i < units; ++i) {
    value ^= utf16[i];
    value *= 16777619u;
  }
  g_free(utf16);
  return value & 0x3FFFFFFFu;
}

std::int64_t GmWeb::threadOf(const std::string& conv) const {
  if (auto found = threadByConv_.find(conv); found != threadByConv_.end()) return found->second;
  const std::int64_t thread = -static_cast<std::int64_t>(hash(conv)) - 2'000'000'000;
  threadByConv_[conv] = thread;
  convByThread_[thread] = conv;
  return thread;
}

std::optional<std::string> GmWeb::convOf(std::int64_t thread) const {
  auto found = convByThread_.find(thread);
  if (found == convByThread_.end()) return std::nullopt;
  return found->second;
}

}  // namespace desktop
