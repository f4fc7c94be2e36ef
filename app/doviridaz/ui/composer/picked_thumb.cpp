#include "app/doviridaz/ui/composer/picked_thumb.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "app/doviridaz/ui/thread/picture_decode.h"
#include "base/private_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

class PickedThumbState : public ui::State<PickedThumb> {
 public:
  void didChangeDependencies() override {
    if (started_) return;
    started_ = true;
    const double ratio = ui::MediaData::of(context()).devicePixelRatio;
    const int px = std::max(1, static_cast<int>(std::ceil(component().side * ratio)));
    // A file far larger than any photo is no picture worth holding for a small tile.
    std::error_code error;
    const auto size = std::filesystem::file_size(component().path, error);
    if (error || size == 0 || size > kMostBytes) return;
    auto bytes = base::readFileBytes(component().path);
    if (!bytes) return;
    auto decoding = decodeAside(std::move(*bytes), px);
    std::weak_ptr<int> alive = life();
    decoding.whenDone([this, alive, decoding] {
      if (alive.expired()) return;
      std::optional<Surface> decoded;
      try {
        decoded = decoding.result();
      } catch (...) {
        decoded.reset();
      }
      if (decoded) setState([&] { image_ = *decoded; });
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const double side = component().side;
    ui::BoxDecoration look;
    look.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-2")));
    look.radius = ui::Radius::all(8);
    if (image_) {
      Surface image = image_;
      auto paint = std::make_shared<ui::CustomPaint>(
          [image](ui::Canvas& canvas, ui::Size size) {
            const double w = cairo_image_surface_get_width(image.get());
            const double h = cairo_image_surface_get_height(image.get());
            if (w <= 0 || h <= 0) return;
            const double scale = std::max(size.width / w, size.height / h);
            canvas.drawImage(image.get(), {(size.width - w * scale) / 2, (size.height - h * scale) / 2,
                                           w * scale, h * scale});
          },
          nullptr, ui::Size{side, side});
      return std::make_shared<ui::SizedBox>(
          side, side,
          std::make_shared<ui::ClipRRect>(look.radius, std::make_shared<ui::DecoratedBox>(look, paint)));
    }
    const auto slash = component().path.rfind('/');
    const std::string name =
        slash == std::string::npos ? component().path : component().path.substr(slash + 1);
    ui::TextStyle style;
    style.size = tokens.fontSize("xs");
    style.color = vendrel::toUi(tokens.color("app-ink-2"));
    auto words = std::make_shared<ui::Text>(name, style);
    words->options.maxLines = 3;
    words->options.ellipsis = true;
    return std::make_shared<ui::SizedBox>(
        side, side,
        std::make_shared<ui::DecoratedBox>(
            look, std::make_shared<ui::Padding>(ui::EdgeInsets::all(6),
                                                std::make_shared<ui::Align>(ui::Alignment{-1, 1}, words))));
  }

 private:
  static constexpr std::uintmax_t kMostBytes = 64u << 20;
  bool started_ = false;
  Surface image_;
};

}  // namespace

std::unique_ptr<ui::StateBase> PickedThumb::createState() const {
  return std::make_unique<PickedThumbState>();
}

}  // namespace doviridaz
