#include "app/doviridaz/ui/thread/picture_overlay.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/core/shell/icon_tap.h"
#include "app/core/shell/show_choices.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "app/doviridaz/ui/thread/picture_decode.h"
#include "app/doviridaz/ui/thread/text_attachment.h"
#include "base/run_aside.h"
#include "engine/ui/animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/recognizers.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
namespace fs = std::filesystem;
using vendrel::make;

std::string pictureEnding(const base::Bytes& b) {
  auto starts = [&](std::initializer_list<std::uint8_t> sig, size_t at = 0) {
    if (b.size() < at + sig.size()) return false;
    return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  };
  if (starts({137, 80, 78, 71})) return "png";
  if (starts({71, 73, 70, 56})) return "gif";
  if (starts({82, 73, 70, 70}) && starts({87, 69, 66, 80}, 8)) return "webp";
  if (starts({102, 116, 121, 112}, 4) && (starts({104, 101, 105}, 8) || starts({109, 105, 102, 49}, 8)))
    return "heic";
  return "jpg";
}

std::string pictureSaveName(const PictureOverlayArgs& args, const std::optional<std::string>& path) {
  std::optional<std::string> given = args.name ? args.name : args.title;
  if (given && given->find('.') != std::string::npos) return *given;
  std::string ending = "jpg";
  if (args.bytes) {
    ending = pictureEnding(*args.bytes);
  } else if (path) {
    auto dot = path->rfind('.');
    std::string last = dot == std::string::npos ? *path : path->substr(dot + 1);
    std::transform(last.begin(), last.end(), last.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ending = last;
  }
  return "Picture." + ending;
}

std::optional<fs::path> pictureFile(const PictureOverlayArgs& args, const std::optional<std::string>& path,
                                    const fs::path& temp) {
  if (path) return fs::path(*path);
  if (!args.bytes) return std::nullopt;
  const base::Bytes& bytes = *args.bytes;
  // The same buffer gives the same name while the app runs.
  auto identity = std::hash<const void*>{}(static_cast<const void*>(bytes.data()));
  fs::path file = temp / ("corvel-picture-" + std::to_string(bytes.size()) + "-" + std::to_string(identity) +
                          "." + pictureEnding(bytes));
  std::error_code error;
  if (fs::exists(file, error)) return file;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) return std::nullopt;
  return file;
}

namespace {

std::optional<base::Bytes> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return base::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr double kMostZoom = 6;
// A sharper decode is asked for this much beyond the zoom that needed it, so that one pinch asks a few
// times, not at every step.
constexpr double kZoomAhead = 1.5;

// A decode that failed is as good as no picture.
std::optional<DecodedPicture> answerOf(const base::Task<std::optional<DecodedPicture>>& task) {
  try {
    return task.result();
  } catch (...) {
    return std::nullopt;
  }
}

int widthOf(const Surface& s) {
  return s ? cairo_image_surface_get_width(s.get()) : 0;
}

class OverlayState : public ui::State<PictureOverlay> {
 public:
  void initState() override {
    const PictureOverlayArgs& a = component().args;
    path_ = a.path;
    if (!path_ && a.coming) {
      auto coming = *a.coming;
      std::weak_ptr<int> alive = life();
      coming.whenDone([this, alive, coming] {
        if (alive.expired()) return;
        try {
          if (auto p = coming.result()) {
            setState([&] { path_ = *p; });
            decode();
          }
        } catch (...) {
          // A download that failed leaves the preview.
        }
      });
    }
  }

  void didChangeDependencies() override {
    if (started_) return;
    started_ = true;
    entrance_ = std::make_unique<ui::AnimationController>(context().root().scheduler(), ui::ms(180));
    entrance_->addListener([this] { setState(); });
    entrance_->animateTo(1, ui::ms(180), ui::Curve(0.215, 0.61, 0.355, 1));
    decode();
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const PictureOverlayArgs& a = component().args;
    ui::Children layers;
    layers.push_back(make<ui::ColoredBox>(ui::Color::rgb(0x000000, 0xF2 / 255.0)));
    ui::Child picture = make<ui::SizedBox>(ui::kInfinity, ui::kInfinity);
    if (auto shown = image_ ? image_ : thumb_) {
      Surface s = shown;
      double zoom = zoom_;
      ui::Offset pan = pan_;
      picture = make<ui::CustomPaint>(
          [s, zoom, pan](ui::Canvas& canvas, ui::Size box) {
            double w = cairo_image_surface_get_width(s.get()), h = cairo_image_surface_get_height(s.get());
            if (w <= 0 || h <= 0) return;
            double fit = std::min(box.width / w, box.height / h);
            double dw = w * fit * zoom, dh = h * fit * zoom;
            canvas.drawImage(s.get(), {(box.width - dw) / 2 + pan.x, (box.height - dh) / 2 + pan.y, dw, dh});
          },
          make<ui::SizedBox>(ui::kInfinity, ui::kInfinity));
    }
    ui::GestureCallbacks g;
    g.onTap = [this] { close(); };
    g.onScaleStart = [this](ui::Offset) {
      startZoom_ = zoom_;
      startPan_ = pan_;
      lastFocal_.reset();
    };
    g.onScaleUpdate = [this](const ui::ScaleUpdate& u) {
      ui::Offset moved = lastFocal_
                             ? ui::Offset{u.focalPoint.x - lastFocal_->x, u.focalPoint.y - lastFocal_->y}
                             : ui::Offset{};
      lastFocal_ = u.focalPoint;
      setState([&] {
        zoom_ = std::clamp(startZoom_ * u.scale, 1.0, kMostZoom);
        pan_ = {pan_.x + moved.x, pan_.y + moved.y};
        if (zoom_ <= 1.0) pan_ = {0, 0};
      });
      sharpen();
    };
    auto viewer = make<ui::Listener>(make<ui::GestureDetector>(g, picture, ui::HitBehavior::opaque));
    viewer->onScroll = [this](const ui::PointerEvent& e) {
      if (!(e.modifiers & ui::kControl) && zoom_ <= 1.0 && e.scrollDelta.y == 0) return false;
      setState([&] {
        zoom_ = std::clamp(zoom_ * (e.scrollDelta.y < 0 ? 1.1 : 1 / 1.1), 1.0, kMostZoom);
        if (zoom_ <= 1.0) pan_ = {0, 0};
      });
      sharpen();
      return true;
    };
    viewer->key = ui::Key("picture-overlay");
    layers.push_back(viewer);
    if (!a.bytes && !path_)
      layers.push_back(make<ui::IgnorePointer>(true, make<ui::Center>(parts::spinner(24, {1, 1, 1, 0.9}))));

    // The title line and the buttons.
    ui::Color white{1, 1, 1, 1};
    auto title = make<ui::Text>(
        a.title.value_or(""), parts::text(context, "md", "semibold", ui::Color::rgb(0xFFFFFF, 0xE6 / 255.0)));
    title->options.maxLines = 1;
    title->options.ellipsis = true;
    ui::Children top{make<ui::Expanded>(title)};
    auto button = [&](const char* icon, const char* label, const char* key, std::function<void()> action) {
      auto tap = make<core::IconTap>(icon, label, std::move(action), 20);
      tap->color = white;
      tap->key = ui::Key(key);
      top.push_back(tap);
    };
    if ((a.bytes || path_) && AttachmentFiles::current().available())
      button("download", "Download", "picture-overlay-save", [this] { save(); });
    if (a.more) button("ellipsis", "More", "picture-overlay-more", [this] { more(); });
    button("x", "Close", "picture-overlay-close", [this] { close(); });
    const auto& media = ui::MediaData::of(context);
    auto bar = make<ui::Positioned>(make<ui::Row>(std::move(top)));
    bar->left = 8;
    bar->right = 8;
    bar->top = media.padding.top + 8;
    layers.push_back(bar);
    (void)tokens;

    auto stack = make<ui::Stack>(std::move(layers));
    stack->fit = ui::StackFit::expand;
    double t = entrance_ ? entrance_->value() : 1;
    double scale = 0.94 + 0.06 * t;
    ui::Child page = make<ui::Opacity>(t, make<ui::Transform>(ui::Matrix::scaling(scale, scale), stack));
    auto focus = make<ui::Focus>(page, &focus_);
    focus->autofocus = true;
    focus->onKey = [this](ui::FocusNode&, const ui::KeyEvent& e) {
      if (e.type == ui::KeyType::down && e.key == ui::keys::escape) {
        close();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    ui::SemanticsProperties s;
    s.role = ui::SemanticsRole::dialog;
    s.label = a.title ? "Picture from " + *a.title : "Picture";
    s.onDismiss = [this] { close(); };
    return make<ui::Semantics>(s, focus);
  }

 private:
  // The window in device pixels: the box a picture shown at zoom 1 fits.
  ui::Size viewBox() {
    const auto& media = ui::MediaData::of(context());
    return {media.size.width * media.devicePixelRatio, media.size.height * media.devicePixelRatio};
  }

  void decode() {
    const PictureOverlayArgs& a = component().args;
    ui::Size box = viewBox();
    if (a.thumb && !thumb_) {
      auto task = decodeFittedAside(*a.thumb, static_cast<int>(std::ceil(box.width)),
                                    static_cast<int>(std::ceil(box.height)));
      std::weak_ptr<int> alive = life();
      task.whenDone([this, alive, task] {
        if (alive.expired()) return;
        if (auto d = answerOf(task)) setState([&] { thumb_ = d->surface; });
      });
    }
    ask(1);
  }

  // Decodes the picture to fit the window at `zoom`; only the answer to the latest ask is taken.
  void ask(double zoom) {
    const PictureOverlayArgs& a = component().args;
    PictureDecodeAsk asked;
    if (a.bytes) {
      asked.bytes = *a.bytes;
    } else if (path_) {
      asked.path = *path_;
    } else {
      return;
    }
    ui::Size box = viewBox();
    asked.boxWidth = static_cast<int>(std::ceil(box.width * zoom));
    asked.boxHeight = static_cast<int>(std::ceil(box.height * zoom));
    int number = ++asks_;
    askedZoom_ = zoom;
    pending_ = true;
    auto task = component().decoder(std::move(asked));
    std::weak_ptr<int> alive = life();
    task.whenDone([this, alive, task, number] {
      if (!alive.expired()) take(number, answerOf(task));
    });
  }

  void take(int number, std::optional<DecodedPicture> d) {
    if (number != asks_) return;  // a later zoom asked again: this answer is stale
    pending_ = false;
    if (!d || !d->surface) return;
    own_ = ui::Size{static_cast<double>(d->width), static_cast<double>(d->height)};
    int width = widthOf(d->surface);
    // Zoomed back meanwhile, or no sharper than what is shown: the shown image serves.
    if (image_ && (width <= widthOf(image_) || neededWidth(zoom_) <= widthOf(image_))) return;
    setState([&] { image_ = d->surface; });
    if (component().shown) component().shown(width, cairo_image_surface_get_height(image_.get()));
    sharpen();
  }

  // The pixel width the picture needs at `zoom`: the shown width, within its own size and the pixel budget.
  int neededWidth(double zoom) {
    if (!own_) return 0;
    ui::Size box = viewBox();
    return fittedDecodeSize(static_cast<int>(own_->width), static_cast<int>(own_->height),
                            static_cast<int>(std::ceil(box.width * zoom)),
                            static_cast<int>(std::ceil(box.height * zoom)))
        .first;
  }

  // Asks for a sharper decode when the zoom shows the picture larger than it was decoded.
  void sharpen() {
    if (!image_ || !own_) return;
    int needed = neededWidth(zoom_);
    if (needed <= widthOf(image_)) return;
    if (pending_ && neededWidth(askedZoom_) >= needed) return;
    ask(std::min(kMostZoom, zoom_ * kZoomAhead));
  }

  void close() {
    if (closing_) return;
    closing_ = true;
    auto done = component().close;
    if (!entrance_) {
      if (done) done();
      return;
    }
    entrance_->animateTo(0, ui::ms(140), ui::Curve::easeIn());
    std::weak_ptr<int> alive = life();
    entrance_->addStatusListener([done, alive](ui::AnimationStatus s) {
      if (s == ui::AnimationStatus::dismissed && !alive.expired() && done) done();
    });
  }

  void more() {
    auto more = component().args.more;
    close();
    if (more) more();
  }

  void save() {
    auto file = pictureFile(component().args, path_, component().temp.value_or(fs::temp_directory_path()));
    if (!file) return;
    auto saving = AttachmentFiles::current().save(file->string(), pictureSaveName(component().args, path_));
    std::weak_ptr<int> alive = life();
    saving.whenDone([this, alive, saving] {
      if (alive.expired()) return;
      try {
        if (auto said = saving.result()) core::toast(context(), *said);
      } catch (...) {
        core::toast(context(), "Couldn't save the picture", vendrel::VendrelToastTone::danger);
      }
    });
  }

  std::optional<std::string> path_;
  Surface image_, thumb_;
  std::optional<ui::Size> own_;  // the picture's own pixels, once decoded
  int asks_ = 0;
  double askedZoom_ = 1;
  bool pending_ = false;
  double zoom_ = 1, startZoom_ = 1;
  ui::Offset pan_, startPan_;
  std::optional<ui::Offset> lastFocal_;
  std::unique_ptr<ui::AnimationController> entrance_;
  ui::FocusNode focus_;
  bool started_ = false;
  bool closing_ = false;
};

}  // namespace

base::Task<std::optional<DecodedPicture>> decodePictureAside(PictureDecodeAsk ask) {
  return base::runAside([ask = std::move(ask)]() -> std::optional<DecodedPicture> {
    std::optional<base::Bytes> read;
    if (!ask.bytes && ask.path) read = readFile(*ask.path);
    const std::optional<base::Bytes>& bytes = ask.bytes ? ask.bytes : read;
    if (!bytes) return std::nullopt;
    return decodeFittedNow(*bytes, ask.boxWidth, ask.boxHeight);
  });
}

std::unique_ptr<ui::StateBase> PictureOverlay::createState() const {
  return std::make_unique<OverlayState>();
}

void showPictureOverlay(ui::BuildContext& context, PictureOverlayArgs args, std::function<void()> closed) {
  auto tokens = vendrel::VendrelTheme::maybeOf(context);
  auto* overlay = ui::Overlay::of(context, true);
  if (!tokens || !overlay) return;
  // The entry is owned by the overlay alone; the way to close it only looks it up.
  auto slot = std::make_shared<std::weak_ptr<ui::OverlayEntry>>();
  auto close = [slot, closed] {
    auto entry = slot->lock();
    if (!entry) return;
    slot->reset();
    entry->remove();
    if (closed) closed();
  };
  auto entry = std::make_shared<ui::OverlayEntry>([tokens, args, close](ui::BuildContext&) -> ui::Child {
    return make<ui::BlockSemantics>(make<vendrel::TokensScope>(tokens, make<PictureOverlay>(args, close)));
  });
  *slot = entry;
  overlay->insert(entry);
}

}  // namespace doviridaz
