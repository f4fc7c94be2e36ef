#include "app/doviridaz/ui/thread/linked_text.h"

#include <algorithm>

#include "app/core/facade/sms.h"
#include "app/core/shell/show_choices.h"
#include "app/doviridaz/message/message_format.h"
#include "app/doviridaz/message/message_link.h"
#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/ui/thread/blend_links.h"
#include "app/doviridaz/ui/thread/chat_selection.h"
#include "engine/ui/events.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/recognizers.h"
#include "engine/ui/semantics.h"

namespace doviridaz {

namespace ui = engine::ui;
namespace fs = format_style;

namespace {

struct Target {
  int start = 0;
  int end = 0;
  bool mention = false;
  int index = 0;
};

ui::Color faded(ui::Color c, double opacity) {
  return {c.r, c.g, c.b, c.a * opacity};
}

template <typename T, typename End>
size_t firstAfter(const std::vector<T>& list, int offset, End end) {
  size_t lo = 0, hi = list.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (end(list[mid]) > offset)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void merge(SpanLook& into, const SpanLook& from) {
  if (from.weight) into.weight = from.weight;
  into.italic = into.italic || from.italic;
  into.strike = into.strike || from.strike;
  into.underline = into.underline || from.underline;
  if (from.color) into.color = from.color;
  if (from.ground) into.ground = from.ground;
  if (from.decoration) into.decoration = from.decoration;
  if (from.family) into.family = from.family;
  if (from.size) into.size = from.size;
}

class LinkedTextState : public ui::State<LinkedText> {
 public:
  void initState() override { read(); }

  void didUpdateComponent(const LinkedText& old) override {
    const LinkedText& now = component();
    if (old.text != now.text || old.mentions != now.mentions || bool(old.onMention) != bool(now.onMention))
      read();
  }

  ui::Child build(ui::BuildContext& context) override {
    stop_ = 0;
    selection_ = ChatSelectionLook::of(context);
    ui::Child words = wordsView();
    if (selection_) {
      // In a selectable list a drag over the words selects them (the list hears it): it must not scroll.
      ui::GestureCallbacks claim;
      claim.onDragStart = [](const ui::TapDetails&) {};
      claim.onDragUpdate = [](const ui::DragUpdate&) {};
      words = std::make_shared<ui::GestureDetector>(claim, words);
    }
    for (const auto& link : links_) {
      if (!BlendLinks::current().isInvite(link.url)) continue;
      ui::Child card = BlendLinks::current().card(link.url);
      if (!card) break;
      auto column = std::make_shared<ui::Column>(ui::Children{words, card});
      column->crossAxisAlignment = ui::CrossAxisAlignment::start;
      column->mainAxisSize = ui::MainAxisSize::min;
      return column;
    }
    return words;
  }

 private:
  void read() {
    const LinkedText& c = component();
    u16_ = toUtf16(c.text);
    revealed_.clear();
    mentions_ = Mention::checked(c.mentions, u16_);
    links_.clear();
    for (auto& link : MessageLink::find(u16_)) {
      bool inMention = std::any_of(mentions_.begin(), mentions_.end(), [&](const Mention& m) {
        return link.start < m.start + m.length && m.start < link.end;
      });
      if (!inMention) links_.push_back(link);
    }
    std::vector<TextRange> keep, links;
    for (auto& m : mentions_)
      keep.push_back({m.start, m.end()});
    for (auto& l : links_)
      links.push_back({l.start, l.end});
    format_ = MessageFormat::parse(u16_, keep, links);
    targets_.clear();
    for (size_t i = 0; i < links_.size(); ++i)
      targets_.push_back({links_[i].start, links_[i].end, false, static_cast<int>(i)});
    for (size_t i = 0; i < mentions_.size(); ++i)
      targets_.push_back({mentions_[i].start, mentions_[i].end(), true, static_cast<int>(i)});
    std::sort(targets_.begin(), targets_.end(),
              [](const Target& a, const Target& b) { return a.start < b.start; });
  }

  double baseSize() const { return component().style.size > 0 ? component().style.size : 14; }

  SpanLook lookOf(int style) const {
    const ui::Color ink = component().ink;
    SpanLook l;
    if (style & fs::kBold) l.weight = 700;
    if (style & fs::kItalic) l.italic = true;
    if (style & fs::kStrike) l.strike = true;
    if (style & fs::kCode) {
      l.family = "JetBrains Mono Variable";
      l.size = 0.9 * baseSize();
      l.ground = faded(ink, 0.1);
    }
    if (style & fs::kQuote) l.color = faded(ink, 0.72);
    if (style & fs::kLink) l.underline = true;
    if (l.strike || l.underline) l.decoration = ink;
    return l;
  }

  void open(const std::string& address) {
    if (BlendLinks::current().open(address)) return;
    core::Sms& sms = component().sms ? *component().sms : core::Sms::instance();
    auto asked = sms.openLink(address);
    std::weak_ptr<int> alive = life();
    asked.whenDone([this, alive, asked] {
      if (alive.expired()) return;
      bool opened = false;
      try {
        opened = asked.result();
      } catch (...) {
        opened = false;
      }
      if (!opened) core::toast(context(), "Couldn't open that link", vendrel::VendrelToastTone::danger);
    });
  }

  std::vector<TextPiece> spans(int from, int to) {
    const LinkedText& c = component();
    const auto& runs = format_.runs;
    std::vector<TextPiece> out;
    size_t ri = firstAfter(runs, from, [](const FormatRun& r) { return r.end; });
    size_t ti = firstAfter(targets_, from, [](const Target& t) { return t.end; });
    std::vector<int> cuts = {from, to};
    for (size_t r = ri; r < runs.size() && runs[r].start < to; ++r) {
      cuts.push_back(runs[r].start);
      cuts.push_back(runs[r].end);
    }
    for (size_t t = ti; t < targets_.size() && targets_[t].start < to; ++t) {
      cuts.push_back(targets_[t].start);
      cuts.push_back(targets_[t].end);
    }
    std::erase_if(cuts, [&](int p) { return p < from || p > to; });
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      int m = cuts[k], o = cuts[k + 1];
      while (ri < runs.size() && runs[ri].end <= m)
        ++ri;
      FormatRun run{m, o, 0};
      if (ri < runs.size() && runs[ri].start <= m) run = runs[ri];
      while (ti < targets_.size() && targets_[ti].end <= m)
        ++ti;
      const Target* target =
          ti < targets_.size() && targets_[ti].start <= m && targets_[ti].end >= o ? &targets_[ti] : nullptr;
      if (run.marker || run.item) continue;
      if (run.bar) {
        if (m == run.start) {
          TextPiece bar{"\u258D ", {}, nullptr, ""};
          bar.look.color = faded(c.ink, 0.45);
          bar.look.weight = 700;
          bar.look.upright = true;
          out.push_back(std::move(bar));
        }
        continue;
      }
      TextPiece piece{toUtf8(std::u16string_view(u16_).substr(m, o - m)), lookOf(run.style), nullptr, ""};
      if (run.spoiler >= 0) {
        int index = run.spoiler;
        if (!revealed_.count(index)) {
          piece.look.color = c.ink;
          piece.look.ground = c.ink;
          piece.look.decoration = c.ink;
          piece.onTap = [this, index] { setState([&] { revealed_.insert(index); }); };
          piece.label = "Spoiler, tap to reveal";
          piece.role = ui::SemanticsRole::button;
          out.push_back(std::move(piece));
          continue;
        }
        piece.look.ground = faded(c.ink, 0.1);
      }
      if (target && target->mention) {
        SpanLook mention;
        mention.weight = 600;
        merge(piece.look, c.mentionStyle ? *c.mentionStyle : mention);
        const Mention& who = mentions_[target->index];
        if (c.onMention) {
          auto onMention = c.onMention;
          piece.onTap = [onMention, who] { onMention(who); };
          piece.role = ui::SemanticsRole::link;
        }
        if (m == target->start && o == target->end) {
          auto rest = toUtf16(piece.text);
          piece.label = "Mention: " + toUtf8(std::u16string_view(rest).substr(rest.empty() ? 0 : 1));
        }
      } else if ((target && !target->mention && !(run.style & fs::kCode)) || run.link >= 0) {
        bool masked = run.link >= 0 && run.link < static_cast<int>(links_.size());
        if (!masked && !(target && !target->mention)) {
          out.push_back(std::move(piece));
          continue;
        }
        const MessageLink& link = masked ? links_[run.link] : links_[target->index];
        piece.look.underline = true;
        piece.look.decoration = c.ink;
        std::string url = link.url;
        piece.onTap = [this, url] { open(url); };
        piece.role = ui::SemanticsRole::link;
        if (masked) {
          piece.label = "Link: " + piece.text + ", " + url;
        } else {
          auto blend =
              m == link.start && o == link.end ? BlendLinks::current().inviteName(url) : std::nullopt;
          if (blend) piece.text = "Invite into " + *blend;
          piece.label = "Link: " + piece.text;
        }
      }
      out.push_back(std::move(piece));
    }
    return out;
  }

  // Each piece with an action is a stop of the keyboard (Tab reaches it, Enter or Space runs it, a ring
  // shows it) and a node of its own for a screen reader, laid over its words.
  ui::Child paragraph(std::vector<TextPiece> pieces) {
    auto text = std::make_shared<SpanText>(std::move(pieces), component().style);
    text->focusColor = component().ink;
    if (selection_) {
      text->selectable = true;
      text->selectionColor = selection_->color;
    }
    for (size_t i = 0; i < text->pieces.size(); ++i) {
      const TextPiece& piece = text->pieces[i];
      if (!piece.onTap || piece.role == ui::SemanticsRole::none) continue;
      if (stop_ == stops_.size()) stops_.push_back(std::make_unique<ui::FocusNode>("LinkedText piece"));
      ui::FocusNode& node = *stops_[stop_++];
      if (node.hasFocus()) text->focused = static_cast<int>(i);
      ui::SemanticsProperties spoken;
      spoken.role = piece.role;
      spoken.label = piece.label.empty() ? piece.text : piece.label;
      spoken.onTap = piece.onTap;
      spoken.focusable = true;
      spoken.focused = node.hasFocus();
      auto focus = std::make_shared<ui::Focus>(
          std::make_shared<ui::Semantics>(spoken, std::make_shared<ui::SizedBox>(std::nullopt, std::nullopt)),
          &node);
      auto run = piece.onTap;
      focus->onKey = [run](ui::FocusNode&, const ui::KeyEvent& e) {
        if (e.type != ui::KeyType::down ||
            (e.key != ui::keys::enter && e.key != ui::keys::kpEnter && e.key != ui::keys::space))
          return ui::KeyResult::ignored;
        run();
        return ui::KeyResult::handled;
      };
      focus->onFocusChange = [this, alive = std::weak_ptr<int>(life())](bool) {
        if (!alive.expired() && mounted()) setState();
      };
      text->anchors.push_back(static_cast<int>(i));
      text->children.push_back(std::make_shared<ui::IgnorePointer>(true, focus));
    }
    return text;
  }

  ui::Child wordsView() {
    const LinkedText& c = component();
    int length = static_cast<int>(u16_.size());
    bool items =
        std::any_of(format_.runs.begin(), format_.runs.end(), [](const FormatRun& r) { return r.item; });
    if (!items) {
      std::vector<TextPiece> all = c.before;
      for (auto& p : spans(0, length))
        all.push_back(std::move(p));
      for (auto& p : c.after)
        all.push_back(p);
      return paragraph(std::move(all));
    }
    struct Block {
      bool item = false;
      std::u16string mark;
      int indent = 0;
      std::vector<TextPiece> pieces;
    };
    std::vector<Block> blocks;
    int p = 0;
    for (const auto& run : format_.runs) {
      if (!run.item) continue;
      int b = run.start, e = run.end;
      if (p < b) blocks.push_back({false, u"", 0, spans(p, std::max(p, b - 1))});
      int end = length;
      for (int i = e; i < length; ++i) {
        if (u16_[i] == u'\n') {
          end = i;
          break;
        }
      }
      auto [mark, indent] = MessageFormat::itemMark(std::u16string_view(u16_).substr(b, e - b));
      blocks.push_back({true, mark, indent, spans(e, end)});
      p = end + 1;
    }
    if (p <= length) blocks.push_back({false, u"", 0, spans(p, length)});
    if (!c.before.empty()) {
      if (!blocks.front().item) {
        blocks.front().pieces.insert(blocks.front().pieces.begin(), c.before.begin(), c.before.end());
      } else {
        blocks.insert(blocks.begin(), Block{false, u"", 0, c.before});
      }
    }
    for (auto& a : c.after)
      blocks.back().pieces.push_back(a);
    double f = baseSize();
    ui::Children rows;
    for (auto& block : blocks) {
      if (!block.item) {
        rows.push_back(paragraph(std::move(block.pieces)));
        continue;
      }
      std::string mark = toUtf8(block.mark);
      TextPiece markPiece{mark, {}, nullptr, mark == "\u2022" ? "Bullet" : mark};
      markPiece.look.tabular = true;
      auto markView = std::make_shared<ui::Padding>(ui::EdgeInsets{0.2 * f, 0, 0.45 * f, 0},
                                                    paragraph({std::move(markPiece)}));
      auto line = std::make_shared<ui::Row>(
          ui::Children{markView, std::make_shared<ui::Flexible>(paragraph(std::move(block.pieces)))});
      line->crossAxisAlignment = ui::CrossAxisAlignment::start;
      line->mainAxisSize = ui::MainAxisSize::min;
      rows.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets{1.1 * f * block.indent, 0, 0, 0}, line));
    }
    auto column = std::make_shared<ui::Column>(std::move(rows));
    column->crossAxisAlignment = ui::CrossAxisAlignment::start;
    column->mainAxisSize = ui::MainAxisSize::min;
    return column;
  }

  std::u16string u16_;
  std::vector<Mention> mentions_;
  std::vector<MessageLink> links_;
  MessageFormat format_;
  std::vector<Target> targets_;
  std::set<int> revealed_;
  // The keyboard stops of the pieces with actions, in text order; kept across builds so focus stays.
  std::vector<std::unique_ptr<ui::FocusNode>> stops_;
  size_t stop_ = 0;
  std::optional<ChatSelectionLook> selection_;
};

}  // namespace

std::unique_ptr<ui::StateBase> LinkedText::createState() const {
  return std::make_unique<LinkedTextState>();
}

}  // namespace doviridaz
