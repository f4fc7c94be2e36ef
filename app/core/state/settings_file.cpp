#include "app/core/state/settings_file.h"

#include <glib.h>

#include <array>
#include <chrono>
#include <ctime>
#include <exception>
#include <system_error>

#include "app/core/state/run_aside.h"
#include "base/failure.h"
#include "base/json.h"
#include "base/log.h"
#include "base/private_file.h"

namespace core {
namespace {

constexpr std::array<std::string_view, 6> kSecretKeys = {
    "api_secret", "api_token", "bsky_session", "mastodon_session", "teams_session", "googlechat_session"};

std::string stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

std::optional<SettingsMap> parseSettings(const base::Bytes& bytes) {
  auto json =
      base::parseOrderedJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!json || !json->is_object()) return std::nullopt;
  SettingsMap settings;
  for (const auto& [key, value] : json->items()) {
    if (!value.is_string()) return std::nullopt;
    settings.set(key, value.get<std::string>());
  }
  return settings;
}

}  // namespace

std::shared_ptr<SettingsFile> SettingsFile::open(std::filesystem::path path) {
  return std::shared_ptr<SettingsFile>(new SettingsFile(std::move(path)));
}

std::filesystem::path SettingsFile::defaultPath() {
  return std::filesystem::path(g_get_user_config_dir()) / "zelko-doviridaz" / "settings.json";
}

bool SettingsFile::isSecretKey(const std::string& key) {
  for (std::string_view secret : kSecretKeys)
    if (key == secret) return true;
  return false;
}

SettingsMap SettingsFile::read() {
  std::optional<base::Bytes> bytes;
  try {
    bytes = base::readFileBytes(path_);
  } catch (const std::exception& e) {
    moveAside(e.what());
    return {};
  }
  if (!bytes) return {};
  if (auto settings = parseSettings(*bytes)) return std::move(*settings);
  moveAside("it is not a JSON object of texts");
  return {};
}

void SettingsFile::moveAside(const std::string& why) {
  std::filesystem::path aside = path_;
  aside += ".unreadable-" + stamp();
  std::error_code error;
  for (int n = 2; std::filesystem::exists(aside, error) && n < 100; ++n) {
    aside = path_;
    aside += ".unreadable-" + stamp() + "-" + std::to_string(n);
  }
  std::filesystem::rename(path_, aside, error);
  if (error) {
    writable_ = false;
    base::log::warning("settings", "the settings file cannot be read (" + why + ") nor moved aside (" +
                                       error.message() + "); settings of this run will not be saved");
    return;
  }
  setAside_ = aside;
  base::log::warning("settings", "the settings file could not be read (" + why + "); it was kept as " +
                                     aside.filename().string() + " and the app starts with its defaults");
}

void SettingsFile::save(const SettingsMap& settings) {
  if (!writable_) return;
  base::OrderedJson object = base::OrderedJson::object();
  for (const auto& [key, value] : settings)
    if (!isSecretKey(key)) object[key] = value;
  pending_ = base::compact(object);
  if (!saving_) startSave();
}

void SettingsFile::startSave() {
  saving_ = true;
  auto write = [path = path_, text = std::move(*pending_)] {
    base::ensurePrivateFolder(path.parent_path());
    base::writePrivateFile(path, text);
  };
  pending_.reset();
  base::Task<void> written = runAside(std::move(write));
  std::weak_ptr<SettingsFile> weak = weak_from_this();
  written.whenDone([weak, written] {
    try {
      written.result();
    } catch (const std::exception& e) {
      base::log::warning("settings", std::string("the settings were not saved: ") + e.what());
    }
    auto self = weak.lock();
    if (!self) return;
    self->saving_ = false;
    if (self->pending_) {
      self->startSave();
      return;
    }
    auto waiting = std::move(self->waiting_);
    for (auto& completer : waiting)
      completer.complete();
  });
}

base::Task<void> SettingsFile::saved() {
  base::Completer<void> done;
  if (!saving_ && !pending_) {
    done.complete();
  } else {
    waiting_.push_back(done);
  }
  return done.task();
}

}  // namespace core
