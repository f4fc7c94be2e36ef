#include "app/desktop/start/desk_handover.h"

#include <gio/gio.h>

#include <cctype>
#include <cstdlib>
#include <exception>

#include "app/core/state/app_state.h"
#include "base/failure.h"
#include "base/log.h"

namespace desktop {

namespace {

// A value of an answer as text: a text as it is, nothing as empty, anything else in its JSON form.
std::string textOf(const base::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

const base::Json& field(const base::Json& map, const char* key) {
  static const base::Json none;
  if (!map.is_object()) return none;
  auto found = map.find(key);
  return found == map.end() ? none : *found;
}

}  // namespace

core::Observed<HandoverState>& DeskHandover::state() {
  static auto* shared = new core::Observed<HandoverState>(HandoverState{});
  return *shared;
}

std::function<base::Task<void>()>& DeskHandover::ask() {
  static auto* hook = new std::function<base::Task<void>()>();
  return *hook;
}

DeskHandover::DeskHandover(HandoverPhone& phone, HandoverOwn* own, std::filesystem::path ownFolder,
                           core::AppState& state, HandoverHooks hooks, base::Clock& clock)
    : phone_(phone),
      own_(own),
      ownFolder_(std::move(ownFolder)),
      appState_(state),
      hooks_(std::move(hooks)),
      clock_(clock) {}

void DeskHandover::set(std::string phase, std::optional<std::string> problem) {
  state().set(HandoverState{std::move(phase), std::move(problem)});
}

void DeskHandover::install() {
  if (adopted()) set("done");
  std::weak_ptr<char> alive = alive_;
  ask() = [this, alive]() -> base::Task<void> {
    if (alive.expired()) co_return;
    co_await pass(true);
  };
  auto unasked = [this, alive] {
    if (alive.expired()) return;
    base::Task<void> running = pass(false);
    (void)running;
  };
  phoneChanges_ = phone_.listen(unasked);
  tick_ = base::Timer::periodic(kEvery, unasked, clock_);
}

base::Task<void> DeskHandover::pass(bool asked) {
  if (busy_) co_return;
  if (!phone_.reachable() || phone_.pairing()) {
    if (!adopted()) set("waiting");
    co_return;
  }
  if (!phone_.offers("handover")) {
    if (!adopted()) set("old");
    co_return;
  }
  if (adopted() && !asked && lastRefresh_ && clock_.now() - *lastRefresh_ < kRefreshSpacing) co_return;
  busy_ = true;
  std::optional<std::string> failure;
  try {
    if (adopted())
      co_await refresh();
    else
      co_await adopt();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure) {
    if (!adopted())
      set("failed", handoverProblem(*failure));
    else
      base::log::info("handover", "refreshing from the phone failed; next time again");
  }
  busy_ = false;
}

base::Task<void> DeskHandover::adopt() {
  set("asking");
  base::Json nothing = base::Json::object();
  base::Json answer = co_await phone_.handover(nothing);
  if (textOf(field(answer, "scalar")).size() != 64) {
    set("failed", kNotHandedOver);
    co_return;
  }
  co_await hooks_.adopt(ownFolder_, answer);
  takeMe(appState_, field(answer, "me"));
  set("done");
  co_await hooks_.prefsWritten();
  co_await hooks_.restart();
}

base::Task<void> DeskHandover::refresh() {
  const std::set<std::string> before = friendIds(own_->buddies());
  const bool knewKey = hooks_.knowsAccountKey();
  base::Json what = {{"only", "buddies"}, {"buddies", own_->buddies()}};
  const std::string hubDevice = appState_.choice("hub_device", "");
  if (!hubDevice.empty()) what["hd"] = hubDevice;
  base::Json answer = co_await phone_.handover(what);

  const std::string buddies = textOf(field(answer, "buddies"));
  if (!buddies.empty()) {
    std::string merged = co_await own_->takeBuddies(buddies);
    hooks_.loadBuddies(merged);
  }
  if (answer.is_object() && answer.contains("account")) co_await own_->takePhoneAccount(answer["account"]);
  const base::Json& account = field(answer, "account");
  const base::Json& me = field(answer, "me");
  const bool ours = me.is_object() && textOf(field(me, "id")) == hooks_.accountId();
  if (account.is_object() && ours) {
    const std::string mine = textOf(field(account, "m"));
    if (mine.size() == 64) {
      co_await hooks_.secretKeep("account_mine", mine);
      co_await hooks_.rereadMine();
    } else if (textOf(field(account, "a")).empty()) {
      co_await hooks_.secretKeep("account_mine", "");
      co_await hooks_.rereadMine();
    }
  }
  if (ours) takeMe(appState_, me, true);
  if (hooks_.knowsAccountKey()) {
    if (knewKey) {
      const std::set<std::string> after = friendIds(own_->buddies());
      bool grew = false;
      for (const auto& id : after)
        grew = grew || !before.contains(id);
      if (grew) hooks_.catchUpAgain();
    } else {
      hooks_.nowOfAccount();
    }
  }
  lastRefresh_ = clock_.now();
}

void takeMe(core::AppState& state, const base::Json& me, bool onlyMissing) {
  if (!me.is_object()) return;
  base::Json taken = base::Json::object();
  try {
    taken = base::Json::parse(state.choice("me_from_phone", "{}"));
  } catch (const std::exception&) {
  }
  if (!taken.is_object()) taken = base::Json::object();
  bool changed = false;
  const std::pair<const char*, const char*> pairs[] = {
      {"me_username", "u"}, {"me_display", "n"}, {"me_bio", "b"}};
  for (const auto& [key, from] : pairs) {
    const std::string value = textOf(field(me, from));
    const std::string current = state.choice(key, "");
    if (value.empty() || value == current) continue;
    if (onlyMissing && (!current.empty() || textOf(field(taken, key)) == value)) continue;
    state.set(key, value);
    taken[key] = value;
    changed = true;
  }
  if (changed) state.set("me_from_phone", taken.dump());
}

std::set<std::string> friendIds(const std::string& json) {
  std::set<std::string> ids;
  try {
    const base::Json list = base::Json::parse(json);
    if (!list.is_array()) return {};
    for (const auto& item : list)
      if (item.is_object() && item.contains("i") && item["i"].is_string())
        ids.insert(item["i"].get<std::string>());
  } catch (const std::exception&) {
    return {};
  }
  return ids;
}

std::string handoverProblem(const std::string& text) {
  std::size_t letters = 0;
  while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[letters])))
    ++letters;
  const std::string_view word(text.data(), letters);
  if (!word.ends_with("Exception") && !word.ends_with("Error")) return text;
  std::size_t at = letters;
  if (at < text.size() && text[at] == '(') {
    const auto close = text.find(')', at);
    if (close == std::string::npos) return text;
    at = close + 1;
  }
  if (at >= text.size() || text[at] != ':') return text;
  ++at;
  if (at < text.size() && text[at] == ' ') ++at;
  return text.substr(at);
}

base::Task<void> restartApp() {
  GError* error = nullptr;
  gchar* program = g_file_read_link("/proc/self/exe", &error);
  if (!program) {
    std::string why = error ? error->message : "unknown";
    g_clear_error(&error);
    throw zelko::Failure("The app could not find itself to start again: " + why);
  }
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  g_subprocess_launcher_setenv(launcher, "ZELKO_DESK_AGAIN", "1", TRUE);
  const gchar* argv[] = {program, nullptr};
  GSubprocess* started = g_subprocess_launcher_spawnv(launcher, argv, &error);
  g_object_unref(launcher);
  g_free(program);
  if (!started) {
    std::string why = error ? error->message : "unknown";
    g_clear_error(&error);
    throw zelko::Failure("The app could not start again: " + why);
  }
  g_object_unref(started);
  std::exit(0);
  co_return;
}

}  // namespace desktop
