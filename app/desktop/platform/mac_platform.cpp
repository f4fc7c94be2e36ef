#include "app/desktop/platform/mac_platform.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include "app/desktop/platform/linux_pick.h"
#include "base/text.h"

namespace desktop {
namespace {

std::string glibHostName() {
  const char* name = g_get_host_name();
  return name ? name : "";
}

// Host names read "ana-laptop.local": shown as "ana laptop".
std::string friendlyHostName(const std::string& hostName) {
  std::string name = hostName;
  if (name.ends_with('.')) name.pop_back();
  if (name.ends_with(".local"))
    name.resize(name.size() - 6);
  else
    name = hostName;
  for (char& c : name)
    if (c == '-') c = ' ';
  return name;
}

bool isWebLink(const std::string& link) {
  if (link.empty() || base::trimmed(link) != link) return false;
  GUri* uri = g_uri_parse(link.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const std::string scheme = base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const char* host = g_uri_get_host(uri);
  const bool web = (scheme == "http" || scheme == "https") && host && *host;
  g_uri_unref(uri);
  return web;
}

// The clipboard may come as a BMP file that little else reads: it is turned into a PNG beside it.
std::optional<std::string> asPng(const std::string& bmpPath) {
  GError* error = nullptr;
  GdkPixbuf* picture = gdk_pixbuf_new_from_file(bmpPath.c_str(), &error);
  if (!picture) {
    g_clear_error(&error);
    return std::nullopt;
  }
  const std::string pngPath = bmpPath.substr(0, bmpPath.size() - 4) + ".png";
  const bool saved = gdk_pixbuf_save(picture, pngPath.c_str(), "png", &error, nullptr);
  g_clear_error(&error);
  g_object_unref(picture);
  if (!saved) return std::nullopt;
  return pngPath;
}

}  // namespace

MacPlatform::MacPlatform(Parts parts) : parts_(std::move(parts)) {
  if (!parts_.localHostName) parts_.localHostName = glibHostName;
}

base::Task<std::optional<std::string>> MacPlatform::keyRead(std::string account) {
  try {
    co_return co_await parts_.secrets.read(std::move(account));
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<bool> MacPlatform::keyWrite(std::string account, std::string value) {
  try {
    co_return co_await parts_.secrets.write(std::move(account), std::move(value));
  } catch (...) {
    co_return false;
  }
}

base::Task<void> MacPlatform::keyDelete(std::string account) {
  try {
    co_await parts_.secrets.remove(std::move(account));
  } catch (...) {
  }
}

base::Task<std::string> MacPlatform::computerName() {
  std::optional<std::string> asked;
  try {
    if (parts_.host) asked = co_await parts_.host->name();
  } catch (...) {
  }
  if (asked) {
    const std::string name(base::trimmed(*asked));
    if (!name.empty()) co_return name;
  }
  co_return friendlyHostName(parts_.localHostName());
}

std::vector<std::string> MacPlatform::linkOpener(const std::string& link) {
  return {"xdg-open", link};
}

base::Task<bool> MacPlatform::openLink(std::string link) {
  if (!isWebLink(link)) co_return false;
  try {
    const ProgramResult result = co_await parts_.programs.run(linkOpener(link));
    co_return result.started&& result.exitCode == 0;
  } catch (...) {
    co_return false;
  }
}

base::Task<std::optional<std::string>> MacPlatform::pasteImage() {
  try {
    if (!parts_.host) co_return std::nullopt;
    const std::optional<std::string> path = co_await parts_.host->pasteImage();
    if (!path) co_return std::nullopt;
    if (path->size() > 4 && base::asciiLower(path->substr(path->size() - 4)) == ".bmp")
      co_return asPng(*path);
    co_return path;
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<std::optional<base::Json>> MacPlatform::videoPreview(std::int64_t id, base::Bytes bytes,
                                                                std::string ext) {
  try {
    if (!parts_.host) co_return std::nullopt;
    // Built before the call: GCC 12 mishandles a conditional temporary inside a co_await expression.
    std::string ending = ext.empty() ? std::string("mp4") : ext;
    co_return co_await parts_.host->videoPreview(id, std::move(bytes), std::move(ending));
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<void> MacPlatform::emoji() {
  try {
    if (parts_.host) co_await parts_.host->emoji();
  } catch (...) {
  }
}

base::Task<std::vector<std::string>> MacPlatform::pickPictures(std::size_t most) {
  return linuxPick(parts_.programs, most, true);
}

base::Task<bool> MacPlatform::openPrivately(std::string) {
  co_return false;
}

void MacPlatform::hostCall(const std::string& method, const base::Json& arguments) {
  if (method == "voice" && arguments.is_object()) {
    if (voiceListener_) voiceListener_(arguments);
  } else if (method == "noticeOpened" && arguments.is_object()) {
    auto key = arguments.find("key");
    if (key != arguments.end() && key->is_string() && noticeHook_) noticeHook_(key->get<std::string>());
  }
}

void MacPlatform::listenToVoice(std::function<void(const base::Json&)> listener) {
  voiceListener_ = std::move(listener);
}

void MacPlatform::onNoticeOpened(std::function<void(const std::string&)> hook) {
  noticeHook_ = std::move(hook);
}

}  // namespace desktop
