#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"
#include "engine/ui/text.h"

namespace core {
class Sms;
}

namespace doviridaz {

// The shapes of pictures already laid out, by part id, as fractions of the width they were shown at, so a
// picture that loads again reserves its height and the rows around it do not jump. The 400 newest are kept.
class PictureShapes {
 public:
  static void keep(std::int64_t part, engine::ui::Size size, double maxWidth);
  // The room to hold for a picture not drawn yet: its remembered shape, else a 0.7 square.
  static engine::ui::Size room(std::int64_t part, double maxWidth);
  static int count();
  static void clear();
};

// A picture part of a message: a waiting box of the remembered shape until its bytes are fetched and decoded
// (aside, at the width it is shown at), then the picture; `fallback` when the bytes are no picture. A tap
// runs `onTap`, else `onOpen` with the bytes (the bubble opens the picture overlay).
class BubblePicture : public engine::ui::StatefulComponent {
 public:
  BubblePicture(std::int64_t part, double maxWidth, engine::ui::Radius corners, engine::ui::Child fallback)
      : part(part), maxWidth(maxWidth), corners(corners), fallback(std::move(fallback)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::int64_t part;
  double maxWidth;
  engine::ui::Radius corners;
  engine::ui::Child fallback;
  std::optional<std::string> name, from;
  std::function<void()> onTap;
  std::function<void(const base::Bytes&)> onOpen;
  core::Sms* sms = nullptr;  // the app's facade when none
};

// A sticker part in a square of `size`, empty until its bytes arrive.
class BubbleSticker : public engine::ui::StatefulComponent {
 public:
  BubbleSticker(std::int64_t part, double size) : part(part), size(size) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::int64_t part;
  double size;
  core::Sms* sms = nullptr;
};

// A picture the phone is still downloading, or could not download (with "Try again" when it may retry).
class UndeliveredPicture : public engine::ui::StatelessComponent {
 public:
  UndeliveredPicture(bool downloading, engine::ui::Color ground, engine::ui::Color ink,
                     std::function<void()> onRetry)
      : downloading(downloading), ground(ground), ink(ink), onRetry(std::move(onRetry)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  bool downloading;
  engine::ui::Color ground, ink;
  std::function<void()> onRetry;
};

// The text for a part the phone did not keep.
std::string missingPill(const std::string& what);

// A one-line pill naming a part that is not shown.
class PartPill : public engine::ui::StatelessComponent {
 public:
  PartPill(std::string text, engine::ui::Color ground, engine::ui::Color ink)
      : text(std::move(text)), ground(ground), ink(ink) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::string text;
  engine::ui::Color ground, ink;
};

// The heading of a new day in a message list.
class DayHeading : public engine::ui::StatelessComponent {
 public:
  DayHeading(std::int64_t date, bool busy) : date(date), busy(busy) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::int64_t date;  // microseconds
  bool busy;
  std::optional<std::int64_t> now;  // for tests
};

// A centred notice line (calls, group events, keys, device lines); the whole width takes its gestures.
class NoticeLine : public engine::ui::StatelessComponent {
 public:
  NoticeLine(std::string icon, std::string text, bool busy)
      : icon(std::move(icon)), text(std::move(text)), busy(busy) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::string icon;
  std::string text;
  bool busy;
  std::function<void()> onTap;
  std::function<void()> onMenu;
};

// The ground under a composer: the page colour with a rule along its top.
class FootGround : public engine::ui::StatelessComponent {
 public:
  explicit FootGround(engine::ui::Child child) : child(std::move(child)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  engine::ui::Child child;
};

// Helpers the bubble pieces share.
namespace parts {
engine::ui::Child icon(const char* name, double size, engine::ui::Color color);
engine::ui::Child spinner(double size, engine::ui::Color color);
engine::ui::TextStyle text(engine::ui::BuildContext& context, const std::string& size,
                           const std::string& weight, engine::ui::Color color,
                           std::optional<double> height = std::nullopt);
engine::ui::Color fade(engine::ui::Color c, double opacity);
}  // namespace parts

}  // namespace doviridaz
