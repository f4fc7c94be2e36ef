#include "app/doviridaz/ui/thread/message_bubble.h"

#include <algorithm>
#include <map>

#include "app/core/facade/sms.h"
#include "app/core/shell/when_texts.h"
#include "app/doviridaz/message/corrections.h"
#include "app/doviridaz/ui/parts/avatar.h"
#include "app/doviridaz/ui/parts/reaction_chips.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "app/doviridaz/ui/thread/chat_text.h"
#include "app/doviridaz/ui/thread/flat_quote.h"
#include "app/doviridaz/ui/thread/linked_text.h"
#include "app/doviridaz/ui/thread/message_hover_bar.h"
#include "app/doviridaz/ui/thread/picture_overlay.h"
#include "app/doviridaz/ui/thread/text_attachment.h"
#include "app/looks/bubble_colors.h"
#include "app/looks/choices.h"
#include "app/looks/effect_catalogue.h"
#include "app/looks/effect_layer.h"
#include "app/looks/look_views.h"
#include "app/settings/kit/app_colors.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/recognizers.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

std::vector<ReactionRecord> reactionRecords(
    const std::vector<Reaction>& reactions,
    const std::function<std::optional<std::string>(const std::string&)>& name) {
  std::vector<ReactionRecord> out;
  for (const auto& r : reactions) {
    auto it =
        std::find_if(out.begin(), out.end(), [&](const ReactionRecord& e) { return e.emoji == r.emoji; });
    if (it == out.end()) {
      out.push_back({r.emoji, 0, {}});
      it = std::prev(out.end());
    }
    ++it->count;
    if (name) {
      if (auto who = name(r.who)) it->names.push_back(*who);
    }
  }
  return out;
}

ui::Radius bubbleCorners(bool mine, bool first, bool last, double big, double small) {
  ui::Radius r;
  r.topLeft = mine || first ? big : small;
  r.bottomLeft = mine || last ? big : small;
  r.topRight = !mine || first ? big : small;
  r.bottomRight = !mine || last ? big : small;
  return r;
}

std::string MessageBubble::spoken() const {
  std::string who = message.outgoing ? "You" : sender.value_or(spokenSender.value_or(""));
  std::string text = message.notice && *message.notice == "undecryptable"
                         ? "Encrypted message that can't be opened on this phone"
                         : shown.value_or(looks::sentWith(message.body).text);
  std::string out;
  for (const auto& part : {who, foot.value_or(""), text}) {
    if (part.empty()) continue;
    if (!out.empty()) out += ", ";
    out += part;
  }
  if (message.state == "failed") out += ", not sent";
  return out;
}

namespace {

struct Rim {
  double width = 0;
  ui::Color colour;
};

ui::Color ui_(const vendrel::Color& c) {
  return vendrel::toUi(c);
}

// Long press, right click and the keyboard open the menu at the message's place on screen.
class MenuTarget : public ui::StatefulComponent {
 public:
  MenuTarget(ui::Child child, std::function<void(ui::Rect)> onMenu, std::function<void()> onTap,
             ui::SemanticsProperties semantics)
      : child(std::move(child)),
        onMenu(std::move(onMenu)),
        onTap(std::move(onTap)),
        semantics(std::move(semantics)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  ui::Child child;
  std::function<void(ui::Rect)> onMenu;
  std::function<void()> onTap;
  ui::SemanticsProperties semantics;
};

class MenuTargetState : public ui::State<MenuTarget> {
 public:
  ui::Child build(ui::BuildContext&) override {
    const MenuTarget& c = component();
    auto menu = [this] {
      ui::Element& self = context();
      if (!self.hasSize() || !component().onMenu) return;
      component().onMenu(self.globalRect());
    };
    ui::GestureCallbacks g;
    if (c.onTap) g.onTap = c.onTap;
    g.onLongPress = [menu](const ui::TapDetails&) { menu(); };
    g.onSecondaryTap = menu;
    ui::SemanticsProperties s = c.semantics;
    s.onLongPress = menu;
    if (c.onTap) s.onTap = c.onTap;
    auto focus = make<ui::Focus>(make<ui::Semantics>(s, make<ui::GestureDetector>(g, c.child)));
    auto onTap = c.onTap;
    focus->onKey = [menu, onTap](ui::FocusNode&, const ui::KeyEvent& e) {
      if (e.type != ui::KeyType::down) return ui::KeyResult::ignored;
      bool menuKey = e.key == 0xff67 || (e.key == 0xffc7 && (e.modifiers & ui::kShift));  // Menu, Shift+F10
      if (menuKey || (e.key == ui::keys::enter && !onTap)) {
        menu();
        return ui::KeyResult::handled;
      }
      if ((e.key == ui::keys::enter || e.key == ui::keys::space) && onTap) {
        onTap();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    return focus;
  }
};

std::unique_ptr<ui::StateBase> MenuTarget::createState() const {
  return std::make_unique<MenuTargetState>();
}

ui::Child gap(double w, double h) {
  return make<ui::SizedBox>(w, h);
}

ui::Child column(ui::Children children, bool end) {
  auto col = make<ui::Column>(std::move(children));
  col->crossAxisAlignment = end ? ui::CrossAxisAlignment::end : ui::CrossAxisAlignment::start;
  col->mainAxisSize = ui::MainAxisSize::min;
  return col;
}

}  // namespace

ui::Child MessageBubble::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const auto& media = ui::MediaData::of(context);
  core::Sms& facade = sms ? *sms : core::Sms::instance();
  static const looks::MemoryChoices noChoices;
  const looks::Choices& settings = choices ? *choices : noChoices;

  const looks::SentWith note = looks::sentWith(message.body);
  const bool undecryptable = message.notice && *message.notice == "undecryptable";
  std::optional<std::pair<std::string, std::string>> quote;
  if (!undecryptable) quote = dmReplyOf(note.text);
  std::string text = undecryptable ? "Encrypted message that can't be opened on this phone"
                     : shown       ? *shown
                     : quote       ? quote->second
                                   : note.text;
  const bool mine = message.outgoing;
  const bool failed = message.state == "failed";
  const bool onDesktop = desktop.value_or(facade.remote());
  const double typeFactor = onDesktop ? 0.88 : 1.0;
  const double big = looks::lookCorner(tokens, onDesktop ? "1rem" : "1.15rem", 1.0);
  const double small = looks::lookCorner(tokens, "0.3rem", 1.0);
  const double faceSize = tokens.lenOf("1.75rem");
  const double window = windowWidth.value_or(media.size.width);
  const double maxWidth = window * (onDesktop ? 0.62 : 0.76);
  int emojiCount = 0;
  if (message.parts.empty() && !undecryptable && settings.flag("big_emoji"))
    emojiCount = looks::emojiOnly(text);
  const bool bigEmoji = emojiCount >= 1 && emojiCount <= 3;
  const ui::Radius corners = bubbleCorners(mine, first, last, big, small);

  ui::Color ground, ink;
  if (mine && failed) {
    ground = ui_(settings::AppColors::failedGround(tokens));
    ink = ui_(tokens.color("app-ink"));
  } else if (mine) {
    auto pair = looks::myBubble(tokens, settings, thread);
    ground = ui_(pair.first);
    ink = ui_(pair.second);
  } else {
    ground = ui_(looks::theirBubble(tokens, onBackground));
    ink = ui_(tokens.color("app-ink"));
  }
  std::optional<Rim> failedRim;
  auto lookRim = looks::theirRim(tokens);
  if (failed && lookRim) failedRim = Rim{1.5, ui_(settings::AppColors::danger(tokens))};
  std::optional<Rim> rim;
  if (!mine && lookRim) rim = Rim{lookRim->width, ui_(lookRim->colour)};
  if (mine) rim = failedRim;
  if (!rim && !onBackground &&
      looks::bubbleNeedsRim(vendrel::Color{ground.r, ground.g, ground.b, ground.a},
                            tokens.color("vendrel-bg")))
    rim = Rim{1, ui_(tokens.color("app-rule"))};

  // The message itself, top to bottom.
  ui::Children content;
  const double pictureMax = std::max(maxWidth, std::min(0.8 * window, tokens.lenOf("26rem")));
  for (const auto& part : message.parts) {
    ui::Child view;
    if (part.isSticker()) {
      auto sticker = make<BubbleSticker>(part.id, std::min(tokens.lenOf("9.5rem"), maxWidth));
      sticker->sms = sms;
      view = sticker;
    } else if (part.isImage()) {
      auto pill = make<TextAttachmentPill>(part, ground, ink);
      pill->sms = sms;
      auto picture = make<BubblePicture>(part.id, pictureMax,
                                         ui::Radius::all(looks::lookCorner(tokens, "0.9rem", 1.0)), pill);
      picture->name = part.name;
      if (mine)
        picture->from = "You";
      else
        picture->from = sender;
      picture->sms = sms;
      if (failed && onRetry) picture->onTap = onRetry;
      {
        auto open = openPicture;
        ui::BuildContext* ctx = &context;
        auto name = part.name;
        auto from = picture->from;
        picture->onOpen = [open, ctx, name, from](const base::Bytes& bytes) {
          if (open) {
            open(*ctx, bytes, name, from);
            return;
          }
          PictureOverlayArgs args;
          args.title = from;
          args.bytes = bytes;
          args.name = name;
          showPictureOverlay(*ctx, std::move(args));
        };
      }
      view = picture;
    } else {
      // Videos and voice notes open as files until their players are here.
      auto pill = make<TextAttachmentPill>(part, ground, ink);
      pill->sms = sms;
      view = pill;
    }
    content.push_back(view);
    if (!text.empty()) content.push_back(gap(0, tokens.space(1)));
  }
  if (message.state == "downloading" || message.state == "pending_download")
    content.push_back(make<UndeliveredPicture>(message.state == "downloading", ground, ink, onRetryDownload));
  if (quote) {
    auto quoted = make<FlatQuote>("", quote->first, ui_(tokens.color("app-ink")));
    auto box = make<ui::ConstrainedBox>(ui::Constraints{0, maxWidth, 0, ui::kInfinity},
                                        make<ui::Padding>(ui::EdgeInsets{0, 0, 0, tokens.space(1)}, quoted));
    box->key = ui::Key("thread-quote-" + message.key());
    content.push_back(box);
  }
  if (!text.empty()) {
    if (bigEmoji) {
      ui::TextStyle emoji;
      emoji.size = tokens.lenOf(emojiCount == 1 ? "5rem" : "4rem") * typeFactor;
      emoji.height = 1.2;
      emoji.color = ui_(tokens.color("app-ink"));
      std::string trimmed = text;
      while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
      trimmed.erase(0, trimmed.find_first_not_of(" \t\n\r"));
      content.push_back(
          make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(1), 0), make<ChatText>(trimmed, emoji)));
    } else {
      ui::Child words;
      if (undecryptable) {
        auto style = parts::text(context, "sm", "regular", ink, 1.35);
        style.size *= typeFactor;
        style.style = ui::FontStyle::italic;
        auto row = make<ui::Row>(ui::Children{parts::icon("lock", 14, ink), gap(tokens.space(2), 0),
                                              make<ui::Flexible>(make<ChatText>(text, style))});
        row->mainAxisSize = ui::MainAxisSize::min;
        words = row;
      } else {
        auto style = parts::text(context, "md", "regular", ink, 1.35);
        style.size *= typeFactor;
        auto linked = make<LinkedText>(text, ink, style);
        linked->mentions = mentions;
        linked->onMention = onMention;
        linked->sms = sms;
        words = linked;
      }
      ui::EdgeInsets pad = onDesktop ? ui::EdgeInsets::symmetric(tokens.space(3), tokens.space(2) - 2)
                                     : ui::EdgeInsets::symmetric(tokens.space(3) + 2, tokens.space(2));
      ui::BoxDecoration box;
      box.fill = ui::Brush(ground);
      box.radius = corners;
      if (rim) {
        box.borderColor = rim->colour;
        box.borderWidth = rim->width;
      }
      content.push_back(make<ui::ConstrainedBox>(ui::Constraints{0, maxWidth, 0, ui::kInfinity},
                                                 make<ui::DecoratedBox>(box, make<ui::Padding>(pad, words))));
    }
  }
  if (content.empty()) {
    std::string what = message.missing ? missingPill(*message.missing)
                       : mine          ? "Picture or file, not kept on this phone"
                                       : "Attachment";
    content.push_back(make<PartPill>(what, ground, ink));
  }
  ui::Child layered = column(std::move(content), mine);

  // Layers around it, inside out.
  const bool ink_ = note.bubble == looks::BubbleEffect::invisibleInk;
  if (ink_ && hidden) {
    auto cover = make<ui::Positioned>(make<ui::BackdropFilter>(
        7, make<ui::Center>(make<ui::Text>("Tap to reveal", parts::text(context, "xs", "semibold", ink)))));
    cover->left = cover->top = cover->right = cover->bottom = 0;
    auto stack = make<ui::Stack>(ui::Children{layered, cover});
    layered = stack;
  }
  std::function<void()> tap = ink_ && hidden ? onReveal : onRetry;
  ui::SemanticsProperties node;
  node.role = ui::SemanticsRole::listItem;
  node.label = spoken();
  layered = make<MenuTarget>(layered, onMenu, tap, node);
  if (note.bubble && !ink_) layered = make<looks::BubbleEntrance>(*note.bubble, entrance, layered);
  if (highlighted) {
    ui::BoxDecoration ring;
    ring.radius = corners;
    ring.borderColor = ui_(settings::AppColors::chosen(tokens));
    ring.borderWidth = 2;
    auto over = make<ui::Positioned>(make<ui::IgnorePointer>(true, make<ui::DecoratedBox>(ring)));
    over->left = over->top = over->right = over->bottom = 0;
    layered = make<ui::Stack>(ui::Children{layered, over});
  }
  layered = make<MessageHoverAnchor>(mine, layered);
  if (!reactions.empty()) {
    std::vector<ReactionChip> chips;
    std::map<std::string, std::vector<std::string>> who;
    for (const auto& record : reactionRecords(reactions, reactorName)) {
      const bool own = std::any_of(reactions.begin(), reactions.end(), [&](const Reaction& r) {
        return r.who.empty() && r.emoji == record.emoji;
      });
      chips.push_back(ReactionChip{record.count, record.emoji, own});
      if (!record.names.empty()) who[record.emoji] = record.names;
    }
    auto strip = make<ReactionChips>(std::move(chips));
    strip->names = std::move(who);
    strip->key = ui::Key("reactions-" + message.key());
    if (onReact) {
      strip->onTap = onReact;
    } else if (onReactions) {
      auto open = onReactions;
      strip->onTap = [open](const std::string&) { open(); };
    }
    layered = column(
        {layered, make<ui::Padding>(ui::EdgeInsets{tokens.space(2), 2, tokens.space(2), 0}, strip)}, mine);
  }

  // The row around it.
  const bool theirsInGroup = group && !mine;
  const double side = theirsInGroup ? tokens.space(2) + faceSize : 0;
  ui::Children outer;
  if (sender) {
    auto name =
        make<ChatText>(*sender, parts::text(context, "xs", "semibold", ui_(tokens.color("app-accent"))));
    double start = (group ? tokens.space(2) + faceSize : 0) + tokens.space(2);
    outer.push_back(make<ui::Padding>(ui::EdgeInsets{start, 0, 0, 0}, make<looks::OnBackground>(busy, name)));
  }
  ui::Children line;
  if (theirsInGroup) {
    ui::Child face = gap(faceSize, faceSize);
    if (showFace && (senderPerson || senderFace)) {
      auto avatar = make<Avatar>(
          std::vector<core::Person>{senderPerson.value_or(core::Person{"", senderFace, {}, {}})}, faceSize);
      avatar->sms = sms;
      avatar->presence = presence;
      // The message is one node that already names its sender.
      face = make<ui::ExcludeSemantics>(avatar);
    }
    line.push_back(make<ui::SizedBox>(faceSize, std::nullopt, face));
    line.push_back(gap(tokens.space(2), 0));
  }
  line.push_back(make<ui::Flexible>(layered));
  auto row = make<ui::Row>(std::move(line));
  row->mainAxisAlignment = mine ? ui::MainAxisAlignment::end : ui::MainAxisAlignment::start;
  row->crossAxisAlignment = ui::CrossAxisAlignment::end;
  outer.push_back(row);
  if (edited) {
    ui::Child mark = make<looks::OnBackground>(
        busy, make<ChatText>(*edited, parts::text(context, "xs", "medium", ui_(tokens.color("app-ink-3")))));
    if (onEdited) {
      ui::GestureCallbacks g;
      g.onTap = onEdited;
      ui::SemanticsProperties s;
      s.role = ui::SemanticsRole::button;
      s.label = *edited;
      s.onTap = onEdited;
      mark = make<ui::Semantics>(s, make<ui::GestureDetector>(g, mark));
    }
    outer.push_back(make<ui::Padding>(ui::EdgeInsets{tokens.space(2) + side, 0, tokens.space(2), 0}, mark));
  }
  if (foot) {
    ui::Color ink3 = ui_(tokens.color("app-ink-3"));
    ui::Color danger = ui_(settings::AppColors::danger(tokens));
    ui::Children items;
    auto labelled = [](ui::Child icon, const char* label) {
      ui::SemanticsProperties s;
      s.label = label;
      return make<ui::Semantics>(s, icon);
    };
    if (failed) items.push_back(parts::icon("circle-alert", 12, danger));
    if (message.encrypted) items.push_back(labelled(parts::icon("lock", 11, ink3), "Encrypted"));
    if (message.via && *message.via == "net")
      items.push_back(labelled(parts::icon("globe", 11, ink3), "Sent over the internet"));
    auto words = make<ChatText>(*foot, parts::text(context, "xs", "regular", failed ? danger : ink3));
    if (mine) words->align = ui::TextAlign::end;
    items.push_back(words);
    if (mine && !failed) {
      const std::string& st = message.state;
      const char* icon = st == "sending" || st == "waiting"  ? "clock"
                         : st == "delivered" || st == "read" ? "check-check"
                                                             : "check";
      ui::Color colour = st == "read" ? ui_(tokens.color("app-accent")) : ink3;
      ui::SemanticsProperties s;
      s.label = st;
      items.push_back(make<ui::Semantics>(s, parts::icon(icon, 14, colour)));
    }
    ui::Children spaced;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) spaced.push_back(gap(4, 0));
      spaced.push_back(items[i]);
    }
    auto footRow = make<ui::Row>(std::move(spaced));
    footRow->mainAxisSize = ui::MainAxisSize::min;
    ui::Child footLine = make<looks::OnBackground>(busy, footRow);
    if (failed && onRetry) {
      ui::GestureCallbacks g;
      g.onTap = onRetry;
      footLine = make<ui::GestureDetector>(g, footLine, ui::HitBehavior::opaque);
    }
    outer.push_back(make<ui::Padding>(
        ui::EdgeInsets{tokens.space(2) + side, 0, tokens.space(2), failed ? 6.0 : 0.0}, footLine));
  }
  auto whole = column(std::move(outer), mine);
  return make<ui::Padding>(ui::EdgeInsets{0, first ? tokens.space(2) : 2.0, 0, 0}, whole);
}

}  // namespace doviridaz
