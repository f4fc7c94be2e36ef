#include "app/doviridaz/ui/parts/avatar.h"

#include <cairo.h>

#include <cmath>
#include <map>
#include <set>

#include "app/core/facade/sms.h"
#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/when_texts.h"
#include "app/doviridaz/presence/presence_dot.h"
#include "app/doviridaz/ui/parts/presence_dot_view.h"
#include "app/doviridaz/ui/thread/picture_decode.h"
#include "app/settings/kit/page_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

ui::Color uiOf(vendrel::Color c) {
  return {c.r, c.g, c.b, c.a};
}

const Presence& appPresence() {
  static const Presence presence;
  return presence;
}

// Only a single person with an address has a presence of their own.
bool followsPresence(const Avatar& a) {
  return a.showPresence && a.people.size() == 1 && !a.people.front().address.empty();
}

template <typename T, typename... A>
std::shared_ptr<T> make(A&&... args) {
  return std::make_shared<T>(std::forward<A>(args)...);
}

// Decoded pictures by photo and width in device pixels.
using Pictures = std::map<std::pair<std::string, int>, Surface>;

// Only this many device pixels of a face are decoded, whatever the ratio says.
int pixelsFor(double size, double ratio) {
  return std::max(1, static_cast<int>(std::ceil(size * ratio)));
}

struct Faces {
  const Pictures& pictures;
  double ratio;
  bool rightToLeft;
  // Asked for each drawn face whose picture is not decoded yet.
  std::function<void(const std::string& photo, int px)> want;
};

ui::Child face(const Faces& faces, const core::Person& person, double size, bool square) {
  if (person.photo && !person.photo->empty()) {
    const int px = pixelsFor(size, faces.ratio);
    auto found = faces.pictures.find({*person.photo, px});
    if (found != faces.pictures.end()) {
      Surface picture = found->second;
      const double radius = square ? size * 0.2 : size / 2;
      return make<ui::CustomPaint>(
          [picture, size, radius](ui::Canvas& canvas, ui::Size) {
            const double w = cairo_image_surface_get_width(picture.get());
            const double h = cairo_image_surface_get_height(picture.get());
            if (w <= 0 || h <= 0) return;
            // Covers the face, centred, cut to its shape.
            const double fit = std::max(size / w, size / h);
            canvas.save();
            canvas.clipRRect({0, 0, size, size}, ui::Radius::all(radius));
            canvas.drawImage(picture.get(), {(size - w * fit) / 2, (size - h * fit) / 2, w * fit, h * fit});
            canvas.restore();
          },
          nullptr, ui::Size{size, size});
    }
    faces.want(*person.photo, px);
  }
  auto f = make<core::PersonFace>(person, size);
  f->square = square;
  return f;
}

// Fetches a contact picture and decodes it aside at the width it is shown.
base::Task<std::optional<Surface>> facePicture(core::Sms* sms, std::string photo, int px) {
  std::optional<base::Bytes> bytes = co_await sms->photo(photo);
  if (!bytes || bytes->empty()) co_return std::nullopt;
  base::Bytes kept = std::move(*bytes);
  std::optional<Surface> decoded = co_await decodeAside(std::move(kept), px);
  co_return decoded;
}

// A face in a ring of the background colour, so it stands out over the face below it.
ui::Child ringed(const Faces& faces, const vendrel::Tokens& tokens, const core::Person& person, double size) {
  const double ring = tokens.lenOf("0.125rem");
  ui::BoxDecoration box;
  box.fill = ui::Brush(uiOf(tokens.color("vendrel-bg")));
  box.radius = ui::Radius::all(size / 2);
  return make<ui::SizedBox>(
      size, size,
      make<ui::DecoratedBox>(
          box, make<ui::Padding>(ui::EdgeInsets::all(ring), face(faces, person, size - 2 * ring, false))));
}

// Placed by its start and end edges, which swap sides in right-to-left text.
ui::Child positioned(bool rightToLeft, ui::Child child, std::optional<double> start,
                     std::optional<double> top, std::optional<double> end, std::optional<double> bottom) {
  auto p = make<ui::Positioned>(std::move(child));
  p->left = rightToLeft ? end : start;
  p->top = top;
  p->right = rightToLeft ? start : end;
  p->bottom = bottom;
  return p;
}

// A group's face under the bevelled chrome: the people icon on the hue's wash.
class GroupTile : public ui::StatelessComponent {
 public:
  explicit GroupTile(double size) : size(size) {}
  ui::Child build(ui::BuildContext& context) const override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    auto icon = make<vendrel::AppIcon>(core::iconNamed("users"), 0.55 * size);
    icon->color = settings::settingsHue(tokens);
    ui::BoxDecoration box;
    box.fill = ui::Brush(uiOf(settings::settingsHueWash(tokens)));
    return make<ui::SizedBox>(size, size, make<ui::DecoratedBox>(box, make<ui::Center>(icon)));
  }
  double size;
};

ui::Child faceOf(const Faces& faces, const vendrel::Tokens& tokens, const std::vector<core::Person>& people,
                 double size) {
  const core::Person none{};
  if (settings::bevel(tokens)) {
    if (people.size() < 2) return face(faces, people.empty() ? none : people.front(), size, true);
    // The tile and its icon take the first person's hue.
    return make<vendrel::VendrelScope>(vendrel::Classes{},
                                       vendrel::Attrs{{"hue", core::when::hueFor(people.front().address)}},
                                       make<GroupTile>(size));
  }
  if (people.size() < 2) return face(faces, people.empty() ? none : people.front(), size, false);
  const double small = 0.68 * size;
  return make<ui::SizedBox>(
      size, size,
      make<ui::Stack>(ui::Children{positioned(faces.rightToLeft, face(faces, people[0], small, false), 0.0,
                                              0.0, std::nullopt, std::nullopt),
                                   positioned(faces.rightToLeft, ringed(faces, tokens, people[1], small),
                                              std::nullopt, std::nullopt, 0.0, 0.0)}));
}

// The face with its marks: the presence dot at the bottom end corner, the badge at the top end corner.
ui::Child withMarks(const vendrel::Tokens& tokens, bool rightToLeft, const Avatar& a, ui::Child shown,
                    const std::optional<InboxPresence>& presence) {
  ui::Children layers{make<ui::SizedBox>(a.size, a.size, std::move(shown))};
  const double dot = (a.inList ? 0.3 : 0.28) * a.size;
  const double out = a.inList ? 0.0 : -0.04 * a.size;
  if (presence)
    layers.push_back(
        positioned(rightToLeft, make<PresenceDot>(*presence, dot), std::nullopt, std::nullopt, out, out));
  if (a.networkMark) {
    const double badge = (a.inList ? 0.4 : 0.36) * a.size;
    const double ring = tokens.lenOf("0.0625rem");
    ui::BoxDecoration box;
    box.fill = ui::Brush(a.markColor ? *a.markColor : uiOf(tokens.color("vendrel-bg")));
    box.radius = ui::Radius::all(badge / 2);
    auto backed = make<ui::SizedBox>(
        badge, badge,
        make<ui::DecoratedBox>(
            box, make<ui::Padding>(ui::EdgeInsets::all(ring), make<ui::Center>(a.networkMark))));
    layers.push_back(positioned(rightToLeft, backed, std::nullopt, out, out, std::nullopt));
  }
  return make<ui::SizedBox>(a.size, a.size, make<ui::Stack>(std::move(layers)));
}

class AvatarState : public ui::State<Avatar> {
 public:
  void initState() override { follow(); }
  void didUpdateComponent(const Avatar&) override { follow(); }
  void dispose() override { listening_.cancel(); }

  ui::Child build(ui::BuildContext& context) override {
    const Avatar& a = component();
    const auto& tokens = vendrel::VendrelTheme::of(context);
    std::optional<InboxPresence> presence;
    if (followsPresence(a)) {
      presence = source().of(a.people.front().address);
      if (presence && !presence->active()) presence.reset();
    }
    const bool rightToLeft = vendrel::VendrelDirectionality::isRightToLeft(context);
    const Faces faces{pictures_, ui::MediaData::of(context).devicePixelRatio, rightToLeft,
                      [this](const std::string& photo, int px) { fetch(photo, px); }};
    ui::Child shown = faceOf(faces, tokens, a.people, a.size);
    if (presence || a.networkMark) shown = withMarks(tokens, rightToLeft, a, shown, presence);
    ui::SemanticsProperties node;
    node.role = ui::SemanticsRole::image;
    node.label = avatarLabel(a.people, presence);
    return make<ui::Semantics>(node, make<ui::ExcludeSemantics>(shown));
  }

 private:
  const Presence& source() const { return component().presence ? *component().presence : appPresence(); }

  void follow() {
    listening_.cancel();
    if (!followsPresence(component())) return;
    listening_ = source().changes().listen([this] { setState(); });
  }

  void fetch(const std::string& photo, int px) {
    if (!asked_.insert({photo, px}).second) return;
    core::Sms* sms = component().sms ? component().sms : &core::Sms::instance();
    auto coming = facePicture(sms, photo, px);
    std::weak_ptr<int> alive = life();
    coming.whenDone([this, alive, coming, photo, px] {
      if (alive.expired() || coming.hasError()) return;
      // A picture that is missing or no picture leaves the initials.
      if (auto picture = coming.result()) setState([&] { pictures_[{photo, px}] = *picture; });
    });
  }

  core::Notifier::Listening listening_;
  Pictures pictures_;
  std::set<std::pair<std::string, int>> asked_;
};

}  // namespace

std::string avatarLabel(const std::vector<core::Person>& people,
                        const std::optional<InboxPresence>& presence) {
  std::string out;
  for (const auto& p : people)
    out += (out.empty() ? "" : ", ") + p.label();
  if (presence && presence->active()) {
    const std::string state = presenceDotLook(*presence, 1).label;
    out += (out.empty() ? "" : ", ") + state;
  }
  return out;
}

std::unique_ptr<ui::StateBase> Avatar::createState() const {
  return std::make_unique<AvatarState>();
}

}  // namespace doviridaz
