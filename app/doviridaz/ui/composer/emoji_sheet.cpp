#include "app/doviridaz/ui/composer/emoji_sheet.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/doviridaz/message/emoji_choices.h"
#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/ui/composer/emoji_sections.h"
#include "app/doviridaz/ui/parts/token_text.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/lazy_list.h"
#include "engine/ui/media.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

std::string upper(std::string s) {
  for (auto& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A square button: the content centred, a fill while highlighted, hovered or pressed.
ui::Child square(const vendrel::Tokens& tokens, const std::string& key, const std::string& label, double side,
                 bool lit, bool ring, std::function<void()> onTap, ui::Child content) {
  auto pressable = make<vendrel::VendrelPressable>([=, &tokens](ui::BuildContext&,
                                                                const vendrel::PressState& s) {
    ui::BoxDecoration box;
    if (lit || s.hovered || s.pressed) box.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-3")));
    if (ring) {
      box.borderColor = vendrel::toUi(tokens.color("app-ink-3"));
      box.borderWidth = 1;
    }
    box.radius = ui::Radius::all(tokens.lenOf("0.5rem"));
    return ui::Child(make<ui::SizedBox>(side, side, make<ui::DecoratedBox>(box, make<ui::Center>(content))));
  });
  pressable->onTap = std::move(onTap);
  pressable->semanticLabel = label;
  return ui::keyed(ui::Key(key), pressable);
}

class EmojiSheetState : public ui::State<EmojiSheet> {
 public:
  void initState() override {
    if (component().table.loaded) table_ = component().table.loaded();
    if (!table_ && component().table.load) {
      std::weak_ptr<int> life = this->life();
      component().table.load([this, life] {
        if (life.expired()) return;
        setState([this] { table_ = component().table.loaded ? component().table.loaded() : nullptr; });
      });
    }
    searchListener_ = search_.addListener([this] {
      if (search_.text() != lastSearch_) {
        lastSearch_ = search_.text();
        list_.jumpTo(0);
        setState([] {});
      }
    });
  }
  void dispose() override { search_.removeListener(searchListener_); }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const auto window = ui::MediaData::of(context).size;
    const double margin = tokens.space(3);
    const double width = std::min(window.width - 2 * margin, tokens.lenOf("30rem"));
    const double height = std::clamp(window.height * 0.55, 300.0, 480.0);
    EmojiChoices choices(*component().choices);
    const int tone = choices.tone();
    const auto recent = choices.recent();

    ui::Children column;
    column.push_back(searchRow(tokens, tone));
    if (toneOpen_) column.push_back(toneRow(tokens, tone));
    const auto sections = emojiSections(table_.get(), search_.text(), recent, tone);
    if (base_trimmedEmpty()) column.push_back(tabs(tokens, !recent.empty()));
    ui::BoxDecoration rule;
    rule.fill = ui::Brush(vendrel::toUi(tokens.color("app-ink-4")));
    column.push_back(make<ui::SizedBox>(std::nullopt, 1.0, make<ui::DecoratedBox>(rule)));
    column.push_back(make<ui::Expanded>(grid(tokens, sections, width - 2 * tokens.space(2))));
    auto body = make<ui::Column>(std::move(column));
    body->crossAxisAlignment = ui::CrossAxisAlignment::stretch;

    ui::BoxDecoration box;
    box.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-2")));
    box.radius = ui::Radius::all(tokens.radius("xl"));
    auto focus = make<ui::Focus>(make<ui::SizedBox>(width, height, make<ui::DecoratedBox>(box, body)));
    focus->autofocus = true;
    focus->onKey = [this](ui::FocusNode&, const ui::KeyEvent& e) {
      if (e.type == ui::KeyType::down && e.key == ui::keys::escape && component().onClose) {
        component().onClose();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    return ui::keyed(ui::Key("emoji-sheet"), focus);
  }

 private:
  bool base_trimmedEmpty() const {
    return std::all_of(search_.text().begin(), search_.text().end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
  }

  ui::Child searchRow(const vendrel::Tokens& tokens, int tone) {
    auto input =
        make<vendrel::VendrelInput>(vendrel::VendrelFieldSize::sm, vendrel::VendrelInputType::search);
    input->controller = &search_;
    input->placeholder = "Search emoji";
    input->semanticLabel = "Search emoji";
    auto hand = make<ui::Text>(
        toneHand(tone), tokenText(tokens, tokens.lenOf("1.25rem"), "regular", tokens.color("app-ink")));
    auto button = square(
        tokens, "emoji-tone", "Skin tone", tokens.lenOf("2.25rem"), toneOpen_, false,
        [this] { setState([this] { toneOpen_ = !toneOpen_; }); }, hand);
    auto row = make<ui::Row>(ui::Children{make<ui::Expanded>(ui::keyed(ui::Key("emoji-search"), input)),
                                          make<ui::SizedBox>(tokens.space(2), std::nullopt), button});
    return make<ui::Padding>(ui::EdgeInsets::all(tokens.space(2)), row);
  }

  ui::Child toneRow(const vendrel::Tokens& tokens, int tone) {
    ui::Children buttons;
    for (int n = 0; n <= 5; ++n) {
      auto hand = make<ui::Text>(
          toneHand(n), tokenText(tokens, tokens.lenOf("1.2rem"), "regular", tokens.color("app-ink")));
      buttons.push_back(square(
          tokens, "emoji-tone-" + std::to_string(n), toneLabel(n), tokens.lenOf("2.25rem"), false, n == tone,
          [this, n] {
            EmojiChoices(*component().choices).setTone(n);
            setState([this] { toneOpen_ = false; });
          },
          hand));
    }
    auto row = make<ui::Row>(std::move(buttons));
    row->mainAxisAlignment = ui::MainAxisAlignment::end;
    return make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(2), 0), row);
  }

  ui::Child tabs(const vendrel::Tokens& tokens, bool hasRecent) {
    const double side = tokens.lenOf("2.5rem");
    ui::Children items;
    if (hasRecent) {
      ui::Child clock = make<ui::SizedBox>(18.0, 18.0);
      if (const auto* found = corvel_icons::findLucideIcon("clock")) {
        auto icon = make<vendrel::AppIcon>(*found, 18);
        icon->color = tokens.color("app-ink-2");
        clock = icon;
      }
      items.push_back(square(
          tokens, "emoji-tab--1", "Recent", side, false, false, [this] { jump(-1); }, clock));
    }
    for (const auto& c : emojiCategories()) {
      auto glyph = make<ui::Text>(
          c.tab, tokenText(tokens, tokens.lenOf("1.15rem"), "regular", tokens.color("app-ink")));
      const int id = c.id;
      items.push_back(square(
          tokens, "emoji-tab-" + std::to_string(id), c.name, side, false, false, [this, id] { jump(id); },
          glyph));
    }
    return make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(2), 0), make<ui::Row>(std::move(items)));
  }

  void jump(int id) {
    auto it = sectionRows_.find(id);
    if (it == sectionRows_.end()) return;  // still loading: nothing to jump to
    list_.jumpTo(it->second);
  }

  ui::Child grid(const vendrel::Tokens& tokens, const std::vector<EmojiSection>& sections, double width) {
    sectionRows_.clear();
    if (!table_) {
      ui::BoxDecoration ring;
      ring.borderColor = vendrel::toUi(tokens.color("app-ink-3"));
      ring.borderWidth = 2;
      ring.radius = ui::Radius::all(11);
      return make<ui::Center>(make<ui::SizedBox>(22.0, 22.0, make<ui::DecoratedBox>(ring)));
    }
    const double cellMax = tokens.lenOf("2.75rem");
    const double gap = 2;
    const int columns = std::max(1, static_cast<int>(std::ceil(width / (cellMax + gap))));
    const double cell = (width - gap * (columns - 1)) / columns;
    const double pad = tokens.space(2);
    std::vector<ui::Sliver> slivers;
    int rows = 0;
    for (const auto& section : sections) {
      sectionRows_[section.id] = rows;
      if (section.heading) {
        auto text = make<ui::Text>(upper(*section.heading), tokenText(tokens, tokens.fontSize("xs"), "bold",
                                                                      tokens.color("app-ink-3")));
        slivers.push_back(ui::Sliver::box(make<ui::Padding>(ui::EdgeInsets{pad, pad, pad, 4}, text)));
        ++rows;
      }
      if (section.notice) {
        slivers.push_back(ui::Sliver::box(make<ui::Padding>(
            ui::EdgeInsets::all(pad), make<ui::Center>(make<ui::Text>(
                                          *section.notice, tokenText(tokens, tokens.fontSize("sm"), "regular",
                                                                     tokens.color("app-ink-3")))))));
        ++rows;
      }
      const int count = static_cast<int>(section.cells.size());
      const int lines = (count + columns - 1) / columns;
      auto cells = std::make_shared<std::vector<EmojiCell>>(section.cells);
      slivers.push_back(ui::Sliver::list(lines, [this, &tokens, cells, columns, cell, gap, pad](int line) {
        ui::Children items;
        for (int i = line * columns; i < std::min<int>((line + 1) * columns, static_cast<int>(cells->size()));
             ++i) {
          if (!items.empty()) items.push_back(make<ui::SizedBox>(gap, std::nullopt));
          items.push_back(emojiCell(tokens, (*cells)[i], cell));
        }
        return ui::Child(
            make<ui::Padding>(ui::EdgeInsets{pad, 0, pad, gap}, make<ui::Row>(std::move(items))));
      }));
      rows += lines;
    }
    slivers.push_back(ui::Sliver::box(make<ui::SizedBox>(std::nullopt, pad)));
    return make<ui::LazyList>(list_, std::move(slivers));
  }

  ui::Child emojiCell(const vendrel::Tokens& tokens, const EmojiCell& c, double side) {
    auto style = tokenText(tokens, tokens.lenOf("1.6rem"), "regular", tokens.color("app-ink"));
    style.height = 1.15;
    const std::string emoji = c.emoji;
    auto pressable =
        make<vendrel::VendrelPressable>([=, &tokens](ui::BuildContext&, const vendrel::PressState& s) {
          ui::BoxDecoration box;
          if (s.hovered || s.pressed) box.fill = ui::Brush(vendrel::toUi(tokens.color("app-paper-3")));
          box.radius = ui::Radius::all(tokens.radius("md"));
          return ui::Child(make<ui::SizedBox>(
              side, side, make<ui::DecoratedBox>(box, make<ui::Center>(make<ui::Text>(emoji, style)))));
        });
    pressable->onTap = [this, emoji] { pick(emoji); };
    pressable->semanticLabel = c.label;
    return ui::keyed(ui::Key("emoji-" + emoji), pressable);
  }

  void pick(const std::string& emoji) {
    EmojiChoices(*component().choices).used(toUtf16(emoji));
    if (component().onPick) component().onPick(emoji);
    setState([] {});
  }

  std::shared_ptr<const EmojiData> table_;
  ui::TextEditingController search_;
  int searchListener_ = 0;
  std::string lastSearch_;
  ui::ListController list_;
  bool toneOpen_ = false;
  std::map<int, int> sectionRows_;
};

}  // namespace

std::unique_ptr<ui::StateBase> EmojiSheet::createState() const {
  return std::make_unique<EmojiSheetState>();
}

}  // namespace doviridaz
