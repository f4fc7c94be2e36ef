#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/doviridaz/ui/thread/picture_decode.h"
#include "base/bytes.h"
#include "base/task.h"
#include "engine/ui/component.h"

namespace doviridaz {

// The file ending picture bytes call for, from their first bytes: png, gif, webp, heic, else jpg.
std::string pictureEnding(const base::Bytes& bytes);

// What the overlay shows and offers.
struct PictureOverlayArgs {
  std::optional<std::string> title;  // the sender's name or a file name
  std::optional<base::Bytes> bytes;
  std::optional<std::string> path;
  std::optional<base::Task<std::optional<std::string>>> coming;  // a path that arrives later
  std::optional<base::Bytes> thumb;
  std::optional<std::string> name;  // the file name to save under
  std::function<void()> more;
};

// The save name: `name`, else the title, when it holds a dot; else "Picture." and an ending from the bytes or
// the path.
std::string pictureSaveName(const PictureOverlayArgs& args, const std::optional<std::string>& path);
// The picture's file: its path, else the bytes written once to "corvel-picture-<size>-<hash>.<ending>" in
// `temp`.
std::optional<std::filesystem::path> pictureFile(const PictureOverlayArgs& args,
                                                 const std::optional<std::string>& path,
                                                 const std::filesystem::path& temp);

// Where a picture's pixels come from, and the box of device pixels it is to be decoded to fit.
struct PictureDecodeAsk {
  std::optional<base::Bytes> bytes;
  std::optional<std::string> path;  // read on the worker when there are no bytes
  int boxWidth = 0, boxHeight = 0;
};
using PictureDecoder = std::function<base::Task<std::optional<DecodedPicture>>(PictureDecodeAsk ask)>;
// Reads and decodes on a worker thread.
base::Task<std::optional<DecodedPicture>> decodePictureAside(PictureDecodeAsk ask);

// A picture over the whole window: fitted, zoomable (up to 6 times, by pinch or Ctrl+wheel) and pannable, on
// a nearly black backdrop, with its title and buttons to download it, for More and to close. A click on the
// page outside the buttons, or Escape, closes it. The picture is decoded at the size it is shown; zoomed past
// that, it is decoded again at the size then needed (the coarser image shown meanwhile), never beyond its own
// size nor `kMostDecodedPixels`.
class PictureOverlay : public engine::ui::StatefulComponent {
 public:
  PictureOverlay(PictureOverlayArgs args, std::function<void()> close)
      : args(std::move(args)), close(std::move(close)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  PictureOverlayArgs args;
  std::function<void()> close;
  std::optional<std::filesystem::path> temp;  // the system's temporary folder when none
  PictureDecoder decoder = decodePictureAside;
  std::function<void(int width, int height)> shown;  // hears the pixel size of each picture it takes
};

// Opens the overlay in the app's top overlay; `closed` hears when it has gone.
void showPictureOverlay(engine::ui::BuildContext& context, PictureOverlayArgs args,
                        std::function<void()> closed = {});

}  // namespace doviridaz
