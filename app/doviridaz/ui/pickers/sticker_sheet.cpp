#include "app/doviridaz/ui/pickers/sticker_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/doviridaz/ui/parts/token_text.h"
#include "app/doviridaz/ui/pickers/picker_route.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/lazy_list.h"
#include "engine/ui/media.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr const char* kPackKey = "sticker_pack";
constexpr const char* kPlainNote = "Stickers go as picture messages, which aren't encrypted.";
constexpr const char* kNoStickers = "No stickers in this copy of the app.";

// A decoded sticker fitted into its square; nothing while the picture is not at hand.
ui::Child pictureOf(StickerPacks& packs, const std::string& path, double side, double ratio) {
  auto picture = packs.picture(path, static_cast<int>(std::lround(side * ratio)));
  if (!picture) return make<ui::SizedBox>(side, side);
  Surface surface = *picture;
  return make<ui::CustomPaint>(
      [surface](ui::Canvas& canvas, ui::Size size) {
        const double w = cairo_image_surface_get_width(surface.get());
        const double h = cairo_image_surface_get_height(surface.get());
        if (w <= 0 || h <= 0) return;
        const double fit = std::min(size.width / w, size.height / h);
        const ui::Rect dst{(size.width - w * fit) / 2, (size.height - h * fit) / 2, w * fit, h * fit};
        canvas.drawImage(surface.get(), dst);
      },
      nullptr, ui::Size{side, side});
}

class StickerSheetState : public ui::State<StickerSheet> {
 public:
  void initState() override {
    std::weak_ptr<int> life = this->life();
    component().packs->packs([this, life](std::vector<StickerPack> packs) {
      if (life.expired()) return;
      packs_ = std::move(packs);
      centred_ = false;
      if (mounted()) setState();
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const auto& media = ui::MediaData::of(context);
    ratio_ = media.devicePixelRatio;
    const double margin = tokens.space(3);
    const double width = std::min(media.size.width - 2 * margin, tokens.lenOf("34rem"));
    const double height = stickerSheetHeight(media.size.height);
    const std::string remembered = component().choices->choice(kPackKey, "");
    const StickerPack* current = packs_ ? currentPack(*packs_, chosen_, remembered) : nullptr;
    const double pad = tokens.space(2);

    ui::Children column;
    column.push_back(
        make<ui::Padding>(ui::EdgeInsets{pad, pad, pad, pad}, tabRow(tokens, current, width - 2 * pad)));
    if (component().encrypted) {
      auto note = make<ui::Text>(
          kPlainNote, tokenText(tokens, tokens.fontSize("xs"), "regular", tokens.color("app-ink-3")));
      note->key = ui::Key("sticker-plain-note");
      column.push_back(make<ui::Padding>(ui::EdgeInsets{pad, 0, pad, pad}, note));
    }
    column.push_back(make<ui::Expanded>(body(tokens, current, width - 2 * pad)));
    auto content = make<ui::Column>(std::move(column));
    content->crossAxisAlignment = ui::CrossAxisAlignment::stretch;

    ui::BoxDecoration box;
    box.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-2")));
    box.radius = ui::Radius::all(tokens.radius("xl"));
    auto focus = make<ui::Focus>(make<ui::SizedBox>(width, height, make<ui::DecoratedBox>(box, content)));
    focus->autofocus = true;
    if (current && !centred_) centreSoon(current->id);
    return ui::keyed(ui::Key("sticker-sheet"), focus);
  }

 private:
  ui::Child tabRow(const vendrel::Tokens& tokens, const StickerPack* current, double width) {
    const double gap = tokens.lenOf("0.4rem");
    const double high = tokens.lenOf("2.4rem");
    if (!packs_ || packs_->empty()) return make<ui::SizedBox>(std::nullopt, high);
    const bool scrolls = packs_->size() > 4;
    ui::Children tabs;
    for (const auto& pack : *packs_) {
      if (!tabs.empty()) tabs.push_back(make<ui::SizedBox>(gap, std::nullopt));
      auto tab = tabOf(tokens, pack, current && current->id == pack.id, scrolls);
      tabs.push_back(scrolls ? tab : make<ui::Expanded>(tab));
    }
    auto row = make<ui::Row>(std::move(tabs));
    if (!scrolls) return make<ui::SizedBox>(width, high, row);
    row->mainAxisSize = ui::MainAxisSize::min;
    auto strip = ui::keyed(ui::Key("sticker-tabs"), make<ui::ScrollView>(row, &strip_, ui::Axis::horizontal));
    return ui::keyed(stripKey_, make<ui::SizedBox>(width, high, strip));
  }

  ui::Child tabOf(const vendrel::Tokens& tokens, const StickerPack& pack, bool current, bool scrolls) {
    const double high = tokens.lenOf("2.4rem");
    const double side = tokens.lenOf("1.5rem");
    const double inner = tokens.lenOf(scrolls ? "0.7rem" : "0.4rem");
    const auto ink = tokens.color("app-ink");
    const auto paper = tokens.color("app-paper");
    const auto rule = vendrel::toUi(tokens.color("app-rule"));
    const auto pressedFill = vendrel::toUi(tokens.color("app-paper-3"));
    auto name = make<ui::Text>(pack.name,
                               tokenText(tokens, tokens.fontSize("sm"), "semibold", current ? paper : ink));
    name->options.maxLines = 1;
    name->options.ellipsis = true;
    ui::Child face = pack.stickers.empty()
                         ? ui::Child(make<ui::SizedBox>(side, side))
                         : pictureOf(*component().packs, pack.stickers.front(), side, ratio_);
    auto inside = make<ui::Row>(ui::Children{face, make<ui::SizedBox>(tokens.space(1), std::nullopt),
                                             scrolls ? ui::Child(name) : make<ui::Flexible>(name)});
    inside->mainAxisSize = ui::MainAxisSize::min;
    const auto fill = vendrel::toUi(ink);
    const double radius = tokens.lenOf("1.2rem");
    auto pressable = make<vendrel::VendrelPressable>(
        [=](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          ui::BoxDecoration pill;
          pill.radius = ui::Radius::all(radius);
          if (current) {
            pill.fill = ui::Brush(fill);
          } else {
            pill.borderColor = rule;
            pill.borderWidth = 1;
            if (press.pressed) pill.fill = ui::Brush(pressedFill);
          }
          return make<ui::SizedBox>(
              std::nullopt, high,
              make<ui::DecoratedBox>(
                  pill, make<ui::Padding>(ui::EdgeInsets::symmetric(inner, 0), make<ui::Center>(inside))));
        });
    const std::string id = pack.id;
    pressable->onTap = [this, id] { choose(id); };
    pressable->semanticLabel = pack.name + " stickers";
    auto& key = tabKeys_[pack.id];
    if (key.empty()) key = ui::GlobalKey("sticker-tab-" + pack.id);
    auto tab = ui::keyed(ui::Key("sticker-tab-" + pack.id), pressable);
    // The scrolling row finds a tab's place after the frame through its global key.
    if (!scrolls) return tab;
    return ui::keyed(ui::Key(key), make<ui::Padding>(ui::EdgeInsets{}, tab));
  }

  ui::Child body(const vendrel::Tokens& tokens, const StickerPack* current, double width) {
    if (!packs_) return make<ui::SizedBox>(std::nullopt, std::nullopt);
    if (!current) {
      auto empty = make<ui::Text>(
          kNoStickers, tokenText(tokens, tokens.fontSize("sm"), "regular", tokens.color("app-ink-3")));
      empty->key = ui::Key("sticker-empty");
      return make<ui::Center>(empty);
    }
    const double gap = tokens.space(1);
    const double cellMax = tokens.lenOf("6rem");
    const int columns = std::max(1, static_cast<int>(std::ceil(width / (cellMax + gap))));
    const double cell = (width - gap * (columns - 1)) / columns;
    const double pad = tokens.space(2);
    const int count = static_cast<int>(current->stickers.size());
    const int lines = (count + columns - 1) / columns;
    auto pack = std::make_shared<StickerPack>(*current);
    std::vector<ui::Sliver> slivers;
    slivers.push_back(ui::Sliver::list(lines, [this, &tokens, pack, columns, cell, gap, pad](int line) {
      ui::Children items;
      const int end = std::min<int>((line + 1) * columns, static_cast<int>(pack->stickers.size()));
      for (int i = line * columns; i < end; ++i) {
        if (!items.empty()) items.push_back(make<ui::SizedBox>(gap, std::nullopt));
        items.push_back(stickerCell(tokens, *pack, i, cell));
      }
      return ui::Child(make<ui::Padding>(ui::EdgeInsets{pad, 0, pad, gap}, make<ui::Row>(std::move(items))));
    }));
    slivers.push_back(ui::Sliver::box(make<ui::SizedBox>(std::nullopt, pad)));
    return ui::keyed(ui::Key("sticker-grid-" + current->id), make<ui::LazyList>(grid_, std::move(slivers)));
  }

  ui::Child stickerCell(const vendrel::Tokens& tokens, const StickerPack& pack, int index, double side) {
    const std::string path = pack.stickers[static_cast<std::size_t>(index)];
    const double inset = tokens.lenOf("0.2rem");
    auto picture = pictureOf(*component().packs, path, tokens.lenOf("6rem"), ratio_);
    const auto pressedFill = vendrel::toUi(tokens.color("app-paper-3"));
    const double radius = tokens.radius("md");
    auto pressable = make<vendrel::VendrelPressable>([=](ui::BuildContext&,
                                                         const vendrel::PressState& press) -> ui::Child {
      ui::BoxDecoration box;
      if (press.pressed) box.fill = ui::Brush(pressedFill);
      box.radius = ui::Radius::all(radius);
      auto cell = make<ui::SizedBox>(
          side, side,
          make<ui::DecoratedBox>(box,
                                 make<ui::Padding>(ui::EdgeInsets::all(inset), make<ui::Center>(picture))));
      return make<vendrel::AnimatedScale>(press.pressed ? 0.9 : 1.0, ui::ms(110), ui::Curve::easeOut(), cell);
    });
    pressable->onTap = [this, path] {
      if (component().onPicked) component().onPicked(path);
    };
    pressable->semanticLabel = pack.name + " sticker " + std::to_string(index + 1);
    return ui::keyed(ui::Key("sticker-" + path), pressable);
  }

  void choose(const std::string& id) {
    component().choices->set(kPackKey, id);
    setState([this, &id] {
      if (chosen_ != id) grid_.jumpTo(0);
      chosen_ = id;
      centred_ = false;
    });
  }

  // Once per change of pack, after the frame: the current tab to the middle of a scrolling row.
  void centreSoon(const std::string& id) {
    centred_ = true;
    std::weak_ptr<int> life = this->life();
    root().addPostFrameCallback([this, life, id] {
      if (life.expired()) return;
      auto found = tabKeys_.find(id);
      if (found == tabKeys_.end()) return;
      auto* tab = found->second.currentElement();
      auto* strip = stripKey_.currentElement();
      if (!tab || !strip) return;
      const double shift = tab->globalRect().center().x - strip->globalRect().center().x;
      strip_.jumpTo(std::clamp(strip_.offset() + shift, 0.0, std::max(0.0, strip_.maxExtent())));
    });
  }

  std::optional<std::vector<StickerPack>> packs_;
  std::optional<std::string> chosen_;
  std::map<std::string, ui::GlobalKey> tabKeys_;
  ui::GlobalKey stripKey_{"sticker-tabs"};
  ui::ScrollController strip_;
  ui::ListController grid_;
  bool centred_ = false;
  double ratio_ = 1;
};

}  // namespace

std::unique_ptr<ui::StateBase> StickerSheet::createState() const {
  return std::make_unique<StickerSheetState>();
}

double stickerSheetHeight(double windowHeight) {
  return std::clamp(windowHeight * 0.52, 280.0, 460.0);
}

void pickSticker(ui::BuildContext& context, ChoiceStore& choices, StickerPacks& packs, bool encrypted,
                 std::function<void(std::optional<std::string>)> done) {
  auto result = std::make_shared<std::optional<std::string>>();
  showPickerSheet(
      context, stickerSheetHeight(ui::MediaData::of(context).size.height),
      [&choices, &packs, encrypted, result](ui::BuildContext&, std::function<void()> close) -> ui::Child {
        auto sheet = make<StickerSheet>(choices, packs, encrypted);
        sheet->onPicked = [result, close](const std::string& path) {
          if (!*result) *result = path;
          close();
        };
        return sheet;
      },
      [result, done = std::move(done)] {
        if (done) done(*result);
      });
}

}  // namespace doviridaz
