// The standalone backend's answers for the phone's features (absent here) and the desktop's services.
#include <filesystem>
#include <utility>

#include "app/desktop/platform/mac_platform.h"
#include "app/desktop/standalone/standalone_args.h"
#include "app/desktop/standalone/standalone_calls.h"
#include "base/failure.h"
#include "base/private_file.h"

namespace desktop {

using base::Json;

base::Task<std::optional<Json>> StandaloneCalls::deskCall(std::string method, Json args) {
  if (method == "status")
    co_return Json{
        {"isDefault", true}, {"contacts", true}, {"notifications", true}, {"phone", false}, {"sms", false}};
  if (method == "netSmsAvailable") co_return Json(false);
  if (method == "ownNumber") co_return Json();
  if (method == "netSmsDrain" || method == "groups" || method == "computers" || method == "deskList" ||
      method == "blockedNumbers")
    co_return Json::array();
  if (method == "openLink") {
    std::string url = args::textOrEmpty(args, "url");
    if (!parts_.platform) co_return Json(false);
    const bool opened = co_await parts_.platform->openLink(std::move(url));
    co_return Json(opened);
  }
  if (method == "photo") {
    const std::string uri = args::textOrEmpty(args, "uri");
    std::error_code error;
    if (!uri.starts_with("/") || !std::filesystem::is_regular_file(uri, error)) co_return Json();
    std::optional<base::Bytes> bytes = base::readFileBytes(uri);
    if (!bytes) co_return Json();
    co_return Json::binary(std::move(*bytes));
  }
  if (method == "pickImages") {
    const std::int64_t most = std::max<std::int64_t>(0, args::numberOr(args, "most", 5));
    if (!parts_.platform) co_return Json::array();
    const std::vector<std::string> picked =
        co_await parts_.platform->pickPictures(static_cast<std::size_t>(most));
    co_return Json(picked);
  }
  if (method == "voiceLength") {
    std::optional<base::Bytes> clip = args::bytes(args, "bytes");
    if (!clip || !parts_.recorder) co_return Json(0);
    const std::int64_t length = co_await parts_.recorder->length(std::move(*clip));
    co_return Json(length);
  }
  if (method == "voiceStart") {
    if (!parts_.recorder) throw zelko::Failure(DeskRecorder::kNoRecorder);
    co_return co_await parts_.recorder->start();
  }
  if (method == "voiceLevel") {
    if (!parts_.recorder) co_return Json(0.0);
    const double level = co_await parts_.recorder->level();
    co_return Json(level);
  }
  if (method == "voiceFinish") {
    if (!parts_.recorder) throw zelko::Failure(DeskRecorder::kTooShort);
    co_return co_await parts_.recorder->finish();
  }
  if (method == "voiceCancel") {
    if (parts_.recorder) co_await parts_.recorder->cancel();
    co_return Json();
  }
  co_return std::nullopt;
}

}  // namespace desktop
