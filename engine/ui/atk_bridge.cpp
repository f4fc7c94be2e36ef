#include "engine/ui/atk_bridge.h"

#include <algorithm>
#include <string>
#include <vector>

namespace engine::ui {
namespace {

struct ZkAccessible {
  AtkObject parent;
  AtkBridge* bridge;
  int id;
  SemanticsProperties* properties;
  Rect* rect;
  std::vector<AtkObject*>* children;
  // The politeness of the live region the node is in (its own or an ancestor's), and whether the node is
  // that region itself.
  LiveRegion live;
  bool liveRoot;
};

struct ZkAccessibleClass {
  AtkObjectClass parent;
};

ZkAccessible* self(gpointer p) {
  return reinterpret_cast<ZkAccessible*>(p);
}

AtkRole roleOf(const SemanticsProperties& p) {
  switch (p.role) {
    case SemanticsRole::button:
      return ATK_ROLE_PUSH_BUTTON;
    case SemanticsRole::checkbox:
      return ATK_ROLE_CHECK_BOX;
    case SemanticsRole::toggle:
      return ATK_ROLE_TOGGLE_BUTTON;
    case SemanticsRole::slider:
      return ATK_ROLE_SLIDER;
    case SemanticsRole::textField:
      return ATK_ROLE_ENTRY;
    case SemanticsRole::dialog:
      return ATK_ROLE_DIALOG;
    case SemanticsRole::menu:
      return ATK_ROLE_MENU;
    case SemanticsRole::menuItem:
      return ATK_ROLE_MENU_ITEM;
    case SemanticsRole::list:
      return ATK_ROLE_LIST;
    case SemanticsRole::listItem:
      return ATK_ROLE_LIST_ITEM;
    case SemanticsRole::heading:
      return ATK_ROLE_HEADING;
    case SemanticsRole::image:
      return ATK_ROLE_IMAGE;
    case SemanticsRole::link:
      return ATK_ROLE_LINK;
    case SemanticsRole::tab:
      return ATK_ROLE_PAGE_TAB;
    case SemanticsRole::group:
      return ATK_ROLE_PANEL;
    case SemanticsRole::radioGroup:
      return ATK_ROLE_PANEL;
    case SemanticsRole::radio:
      return ATK_ROLE_RADIO_BUTTON;
    case SemanticsRole::progressBar:
      return ATK_ROLE_PROGRESS_BAR;
    case SemanticsRole::none:
      return p.label.empty() ? ATK_ROLE_PANEL : ATK_ROLE_LABEL;
  }
  return ATK_ROLE_PANEL;
}

// Static text (labels and headings) is also readable through AtkText, as screen readers and GUI tests
// read it.
bool carriesText(const SemanticsProperties& p) {
  AtkRole r = roleOf(p);
  return r == ATK_ROLE_LABEL || r == ATK_ROLE_HEADING;
}

// Fields give their text, caret and selection through AtkText; their name stays their label.
bool isField(const SemanticsProperties& p) {
  return p.editing.has_value() || p.role == SemanticsRole::textField;
}

const char* politenessOf(LiveRegion live) {
  return live == LiveRegion::assertive ? "assertive" : live == LiveRegion::polite ? "polite" : "off";
}

struct ActionEntry {
  const char* name;
  SemanticsAction action;
  std::function<void()> SemanticsProperties::*field;
};
const ActionEntry kActions[] = {{"click", SemanticsAction::tap, &SemanticsProperties::onTap},
                                {"press", SemanticsAction::longPress, &SemanticsProperties::onLongPress},
                                {"increase", SemanticsAction::increase, &SemanticsProperties::onIncrease},
                                {"decrease", SemanticsAction::decrease, &SemanticsProperties::onDecrease},
                                {"dismiss", SemanticsAction::dismiss, &SemanticsProperties::onDismiss}};

std::vector<const ActionEntry*> actionsOf(const SemanticsProperties& p) {
  std::vector<const ActionEntry*> out;
  for (auto& a : kActions)
    if (p.*(a.field)) out.push_back(&a);
  return out;
}

void actionInit(gpointer g, gpointer) {
  auto* iface = static_cast<AtkActionIface*>(g);
  iface->get_n_actions = [](AtkAction* a) -> gint {
    return static_cast<gint>(actionsOf(*self(a)->properties).size());
  };
  iface->get_name = [](AtkAction* a, gint i) -> const gchar* {
    auto list = actionsOf(*self(a)->properties);
    return i >= 0 && i < static_cast<gint>(list.size()) ? list[i]->name : nullptr;
  };
  iface->do_action = [](AtkAction* a, gint i) -> gboolean {
    auto list = actionsOf(*self(a)->properties);
    if (i < 0 || i >= static_cast<gint>(list.size()) || !self(a)->bridge) return FALSE;
    return self(a)->bridge->perform(self(a)->id, list[i]->action);
  };
}

void componentInit(gpointer g, gpointer) {
  auto* iface = static_cast<AtkComponentIface*>(g);
  iface->get_extents = [](AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType type) {
    Rect r = *self(c)->rect;
    Offset o = type == ATK_XY_SCREEN && self(c)->bridge ? self(c)->bridge->origin() : Offset{};
    *x = static_cast<gint>(r.left + o.x);
    *y = static_cast<gint>(r.top + o.y);
    *w = static_cast<gint>(r.width);
    *h = static_cast<gint>(r.height);
  };
}

void valueInit(gpointer g, gpointer) {
  auto* iface = static_cast<AtkValueIface*>(g);
  iface->get_value_and_text = [](AtkValue* v, gdouble* value, gchar** text) {
    *value = 0;
    if (text) *text = g_strdup(self(v)->properties->value.c_str());
  };
}

const std::string& textOf(gpointer p) {
  const SemanticsProperties& props = *self(p)->properties;
  if (props.editing) return props.editing->text;
  return isField(props) ? props.value : props.label;
}

gint charCount(const std::string& s) {
  return static_cast<gint>(g_utf8_strlen(s.c_str(), -1));
}

gchar* substring(const std::string& s, gint start, gint end) {
  gint n = charCount(s);
  start = std::clamp(start, 0, n);
  end = end < 0 ? n : std::clamp(end, start, n);
  return g_utf8_substring(s.c_str(), start, end);
}

// The span of the given granularity around offset, in characters: a word runs to the start of the next
// one; sentences, lines and paragraphs are the text's lines (labels do not wrap themselves into more).
void spanAt(const std::string& s, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  std::vector<gunichar> chars;
  for (const char* c = s.c_str(); *c; c = g_utf8_next_char(c))
    chars.push_back(g_utf8_get_char(c));
  gint n = static_cast<gint>(chars.size());
  gint at = std::clamp(offset, 0, n);
  gint b = at, e = at;
  switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
      e = std::min(at + 1, n);
      break;
    case ATK_TEXT_GRANULARITY_WORD:
      while (b > 0 && !g_unichar_isspace(chars[b - 1]))
        --b;
      while (e < n && !g_unichar_isspace(chars[e]))
        ++e;
      while (e < n && g_unichar_isspace(chars[e]))
        ++e;
      break;
    default:
      while (b > 0 && chars[b - 1] != '\n')
        --b;
      while (e < n && chars[e] != '\n')
        ++e;
      if (e < n) ++e;
      break;
  }
  *start = b;
  *end = e;
}

AtkTextGranularity granularityOf(AtkTextBoundary boundary) {
  switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
      return ATK_TEXT_GRANULARITY_CHAR;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
      return ATK_TEXT_GRANULARITY_WORD;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
      return ATK_TEXT_GRANULARITY_SENTENCE;
    default:
      return ATK_TEXT_GRANULARITY_LINE;
  }
}

void textInit(gpointer g, gpointer) {
  auto* iface = static_cast<AtkTextIface*>(g);
  iface->get_text = [](AtkText* t, gint start, gint end) -> gchar* {
    return substring(textOf(t), start, end);
  };
  iface->get_character_count = [](AtkText* t) -> gint { return charCount(textOf(t)); };
  iface->get_character_at_offset = [](AtkText* t, gint offset) -> gunichar {
    const std::string& s = textOf(t);
    if (offset < 0 || offset >= charCount(s)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(s.c_str(), offset));
  };
  iface->get_caret_offset = [](AtkText* t) -> gint {
    const auto& editing = self(t)->properties->editing;
    return editing ? editing->extent : -1;
  };
  iface->get_n_selections = [](AtkText* t) -> gint {
    const auto& editing = self(t)->properties->editing;
    return editing && editing->base != editing->extent ? 1 : 0;
  };
  iface->get_selection = [](AtkText* t, gint n, gint* start, gint* end) -> gchar* {
    const auto& editing = self(t)->properties->editing;
    if (n != 0 || !editing || editing->base == editing->extent) {
      *start = *end = 0;
      return nullptr;
    }
    *start = std::min(editing->base, editing->extent);
    *end = std::max(editing->base, editing->extent);
    return substring(editing->text, *start, *end);
  };
  iface->get_string_at_offset = [](AtkText* t, gint offset, AtkTextGranularity granularity, gint* start,
                                   gint* end) -> gchar* {
    const std::string& s = textOf(t);
    spanAt(s, offset, granularity, start, end);
    return substring(s, *start, *end);
  };
  iface->get_text_at_offset = [](AtkText* t, gint offset, AtkTextBoundary boundary, gint* start,
                                 gint* end) -> gchar* {
    const std::string& s = textOf(t);
    spanAt(s, offset, granularityOf(boundary), start, end);
    return substring(s, *start, *end);
  };
  iface->get_character_extents = [](AtkText* t, gint, gint* x, gint* y, gint* w, gint* h, AtkCoordType type) {
    // Without the laid-out glyphs at hand, a character is placed somewhere inside the label's box.
    atk_component_get_extents(ATK_COMPONENT(t), x, y, w, h, type);
  };
}

GType accessibleType();

gpointer atkObjectClass = nullptr;

void classInit(gpointer klass, gpointer) {
  atkObjectClass = g_type_class_peek_parent(klass);
  auto* k = ATK_OBJECT_CLASS(klass);
  k->get_n_children = [](AtkObject* o) -> gint { return static_cast<gint>(self(o)->children->size()); };
  k->ref_child = [](AtkObject* o, gint i) -> AtkObject* {
    auto& c = *self(o)->children;
    return i >= 0 && i < static_cast<gint>(c.size()) ? ATK_OBJECT(g_object_ref(c[i])) : nullptr;
  };
  k->ref_state_set = [](AtkObject* o) -> AtkStateSet* {
    AtkStateSet* s = atk_state_set_new();
    const SemanticsProperties& p = *self(o)->properties;
    atk_state_set_add_state(s, ATK_STATE_VISIBLE);
    atk_state_set_add_state(s, ATK_STATE_SHOWING);
    if (p.enabled.value_or(true)) {
      atk_state_set_add_state(s, ATK_STATE_ENABLED);
      atk_state_set_add_state(s, ATK_STATE_SENSITIVE);
    }
    if (p.toggled || p.checked) atk_state_set_add_state(s, ATK_STATE_CHECKABLE);
    if (p.toggled.value_or(false) || p.checked.value_or(false)) atk_state_set_add_state(s, ATK_STATE_CHECKED);
    if (p.toggled.value_or(false) && p.role == SemanticsRole::toggle)
      atk_state_set_add_state(s, ATK_STATE_PRESSED);
    if (p.selected) atk_state_set_add_state(s, ATK_STATE_SELECTABLE);
    if (p.selected.value_or(false)) atk_state_set_add_state(s, ATK_STATE_SELECTED);
    if (p.focusable) atk_state_set_add_state(s, ATK_STATE_FOCUSABLE);
    if (p.focused) atk_state_set_add_state(s, ATK_STATE_FOCUSED);
    if (p.expanded) atk_state_set_add_state(s, ATK_STATE_EXPANDABLE);
    if (p.expanded.value_or(false)) atk_state_set_add_state(s, ATK_STATE_EXPANDED);
    if (p.editing) {
      if (!p.editing->readOnly && p.enabled.value_or(true)) atk_state_set_add_state(s, ATK_STATE_EDITABLE);
      atk_state_set_add_state(s, p.editing->multiline ? ATK_STATE_MULTI_LINE : ATK_STATE_SINGLE_LINE);
      atk_state_set_add_state(s, ATK_STATE_SELECTABLE_TEXT);
    }
    return s;
  };
  k->get_attributes = [](AtkObject* o) -> AtkAttributeSet* {
    AtkAttributeSet* set = nullptr;
    auto add = [&](const char* name, const char* value) {
      auto* a = g_new(AtkAttribute, 1);
      a->name = g_strdup(name);
      a->value = g_strdup(value);
      set = g_slist_append(set, a);
    };
    // The attributes screen readers know live regions by, on the region and everything inside it.
    if (self(o)->live != LiveRegion::off) {
      const char* politeness = politenessOf(self(o)->live);
      if (self(o)->liveRoot) add("live", politeness);
      add("container-live", politeness);
      add("container-relevant", "additions text");
    }
    return set;
  };
  G_OBJECT_CLASS(klass)->finalize = [](GObject* o) {
    delete self(o)->properties;
    delete self(o)->rect;
    for (AtkObject* c : *self(o)->children)
      g_object_unref(c);
    delete self(o)->children;
    // Straight to AtkObject's: the text type shares this finalizer.
    G_OBJECT_CLASS(atkObjectClass)->finalize(o);
  };
}

GType accessibleType() {
  static GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(ZkAccessibleClass);
    info.class_init = classInit;
    info.instance_size = sizeof(ZkAccessible);
    GType t = g_type_register_static(ATK_TYPE_OBJECT, "ZkAccessible", &info, GTypeFlags(0));
    GInterfaceInfo action{actionInit, nullptr, nullptr};
    GInterfaceInfo component{componentInit, nullptr, nullptr};
    GInterfaceInfo value{valueInit, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_ACTION, &action);
    g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
    g_type_add_interface_static(t, ATK_TYPE_VALUE, &value);
    return t;
  }();
  return type;
}

GType textAccessibleType() {
  static GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(ZkAccessibleClass);
    info.instance_size = sizeof(ZkAccessible);
    GType t = g_type_register_static(accessibleType(), "ZkTextAccessible", &info, GTypeFlags(0));
    GInterfaceInfo text{textInit, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_TEXT, &text);
    return t;
  }();
  return type;
}

AtkObject* newAccessible(AtkBridge* bridge, int id, bool text = false) {
  auto* o = static_cast<ZkAccessible*>(g_object_new(text ? textAccessibleType() : accessibleType(), nullptr));
  o->bridge = bridge;
  o->id = id;
  o->properties = new SemanticsProperties();
  o->rect = new Rect();
  o->children = new std::vector<AtkObject*>();
  return ATK_OBJECT(o);
}

}  // namespace

AtkBridge::AtkBridge(std::function<bool(int, SemanticsAction)> perform, std::function<Offset()> origin)
    : perform_(std::move(perform)), origin_(std::move(origin)) {
  root_ = newAccessible(this, 0);
  atk_object_set_role(root_, ATK_ROLE_PANEL);
  objects_[0] = root_;
}

AtkBridge::~AtkBridge() {
  for (auto& [id, o] : objects_)
    self(o)->bridge = nullptr;
  g_object_unref(root_);
}

void AtkBridge::setParent(AtkObject* parent) {
  atk_object_set_parent(root_, parent);
}

namespace {

// The words a live region holds: its own label and the text below it, in order.
void collectWords(AtkObject* o, std::string& out) {
  const SemanticsProperties& p = *self(o)->properties;
  if (!p.label.empty() && (carriesText(p) || self(o)->liveRoot)) out += (out.empty() ? "" : " ") + p.label;
  for (AtkObject* c : *self(o)->children)
    collectWords(c, out);
}

// ATK from 2.50 on has a signal that hands words and their politeness to the screen reader outright; where
// the running ATK has it, a region's words go through it too.
void notify(AtkObject* region) {
  guint id = g_signal_lookup("notification", ATK_TYPE_OBJECT);
  if (!id) return;
  std::string words;
  collectWords(region, words);
  if (words.empty()) return;
  const gint politeness = self(region)->live == LiveRegion::assertive ? 2 : 1;  // AtkLive
  g_signal_emit(region, id, 0, words.c_str(), politeness);
}

}  // namespace

namespace {

// What a reader's copy of a field needs to stay true: the stretch that changed is removed and its new
// words inserted (the text both kept in front and behind left alone), then where the caret went and
// whether the selection moved.
void tellEdits(AtkObject* o, const SemanticsProperties& old, const SemanticsProperties& now) {
  const TextFieldState before =
      old.editing.value_or(TextFieldState{isField(old) ? old.value : std::string{}});
  const TextFieldState after = now.editing.value_or(TextFieldState{now.value});
  if (before.text != after.text) {
    std::vector<std::string> a, b;
    for (const char* c = before.text.c_str(); *c; c = g_utf8_next_char(c))
      a.emplace_back(c, static_cast<const char*>(g_utf8_next_char(c)));
    for (const char* c = after.text.c_str(); *c; c = g_utf8_next_char(c))
      b.emplace_back(c, static_cast<const char*>(g_utf8_next_char(c)));
    size_t front = 0;
    while (front < a.size() && front < b.size() && a[front] == b[front])
      ++front;
    size_t back = 0;
    while (back < a.size() - front && back < b.size() - front &&
           a[a.size() - 1 - back] == b[b.size() - 1 - back])
      ++back;
    auto join = [](const std::vector<std::string>& chars, size_t from, size_t to) {
      std::string out;
      for (size_t i = from; i < to; ++i)
        out += chars[i];
      return out;
    };
    const gint at = static_cast<gint>(front);
    if (size_t gone = a.size() - front - back)
      g_signal_emit_by_name(o, "text-remove", at, static_cast<gint>(gone),
                            join(a, front, front + gone).c_str());
    if (size_t added = b.size() - front - back)
      g_signal_emit_by_name(o, "text-insert", at, static_cast<gint>(added),
                            join(b, front, front + added).c_str());
  }
  if (!now.editing) return;
  if (!old.editing || before.extent != after.extent)
    g_signal_emit_by_name(o, "text-caret-moved", after.extent);
  const bool hadRange = old.editing && before.base != before.extent;
  const bool hasRange = after.base != after.extent;
  if ((hadRange || hasRange) &&
      (!old.editing || std::minmax(before.base, before.extent) != std::minmax(after.base, after.extent)))
    g_signal_emit_by_name(o, "text-selection-changed");
}

}  // namespace

struct AtkBridge::Pass {
  std::map<int, AtkObject*> seen;
  std::vector<AtkObject*> appeared;  // live regions that showed
  std::vector<AtkObject*> changed;   // live regions whose words changed
};

AtkObject* AtkBridge::sync(const SemanticsNode& node, AtkObject* parent, AtkObject* region, Pass& pass) {
  const bool text = node.id != 0 && (carriesText(node.properties) || isField(node.properties));
  AtkObject* o;
  bool fresh = false;
  auto it = objects_.find(node.id);
  if (it != objects_.end() &&
      (node.id == 0 || bool(G_TYPE_CHECK_INSTANCE_TYPE(it->second, textAccessibleType())) == text)) {
    o = ATK_OBJECT(g_object_ref(it->second));
  } else {
    // A node that starts or stops being text gets a new object; the old one goes inert for whoever holds it.
    if (it != objects_.end()) self(it->second)->bridge = nullptr;
    o = newAccessible(this, node.id, text);
    fresh = true;
  }
  pass.seen[node.id] = o;
  ZkAccessible* z = self(o);
  SemanticsProperties old = *z->properties;
  const bool wasLiveRoot = z->liveRoot;
  *z->properties = node.properties;
  *z->rect = node.rect;
  z->liveRoot = node.properties.liveRegion != LiveRegion::off;
  z->live = z->liveRoot ? node.properties.liveRegion : region ? self(region)->live : LiveRegion::off;
  if (z->liveRoot) region = o;
  if (node.id != 0) {
    const std::string& label = node.properties.label;
    atk_object_set_role(o, roleOf(node.properties));
    if (old.label != label || !atk_object_get_name(o)) atk_object_set_name(o, label.c_str());
    if (old.hint != node.properties.hint) atk_object_set_description(o, node.properties.hint.c_str());
    atk_object_set_parent(o, parent);
    bool was = old.toggled.value_or(false) || old.checked.value_or(false);
    bool now = node.properties.toggled.value_or(false) || node.properties.checked.value_or(false);
    if (was != now) atk_object_notify_state_change(o, ATK_STATE_CHECKED, now);
    if (old.selected.value_or(false) != node.properties.selected.value_or(false))
      atk_object_notify_state_change(o, ATK_STATE_SELECTED, node.properties.selected.value_or(false));
    if (old.focused != node.properties.focused)
      atk_object_notify_state_change(o, ATK_STATE_FOCUSED, node.properties.focused);
    if (text && !fresh && isField(node.properties)) {
      tellEdits(o, old, node.properties);
    } else if (text && !fresh && old.label != label) {
      // What a live region says when its text changes, and what keeps a reader's copy of the text true.
      if (gint n = charCount(old.label)) g_signal_emit_by_name(o, "text-remove", 0, n, old.label.c_str());
      if (gint n = charCount(label)) g_signal_emit_by_name(o, "text-insert", 0, n, label.c_str());
      if (region) pass.changed.push_back(region);
    }
    if (z->liveRoot && (fresh || !wasLiveRoot)) {
      pass.appeared.push_back(o);
    } else if (region && fresh && text) {
      pass.changed.push_back(region);
    }
  }
  std::vector<AtkObject*> children;
  for (auto& c : node.children)
    children.push_back(sync(c, o, region, pass));
  std::vector<AtkObject*> before = std::move(*z->children);
  auto holds = [](const std::vector<AtkObject*>& list, AtkObject* x) {
    return std::find(list.begin(), list.end(), x) != list.end();
  };
  // Removals are told while the old children are still in place, additions once the new ones are.
  *z->children = before;
  for (size_t i = 0; i < before.size(); ++i)
    if (!holds(children, before[i]))
      g_signal_emit_by_name(o, "children-changed::remove", guint(i), before[i]);
  *z->children = std::move(children);
  for (size_t i = 0; i < z->children->size(); ++i)
    if (!holds(before, (*z->children)[i]))
      g_signal_emit_by_name(o, "children-changed::add", guint(i), (*z->children)[i]);
  for (AtkObject* c : before)
    g_object_unref(c);
  return o;
}

void AtkBridge::update(const SemanticsNode& root) {
  Pass pass;
  SemanticsNode top = root;
  top.id = 0;
  AtkObject* r = sync(top, nullptr, nullptr, pass);
  g_object_unref(r);
  // Objects whose node is gone are released by their old parents above; forget them here.
  objects_ = std::move(pass.seen);
  // Regions speak once the whole tree is in place for the reader: one that appears as it shows.
  auto& told = pass.appeared;
  for (AtkObject* o : told) {
    atk_object_notify_state_change(o, ATK_STATE_SHOWING, TRUE);
    notify(o);
  }
  for (AtkObject* o : pass.changed) {
    if (std::find(told.begin(), told.end(), o) != told.end()) continue;
    told.push_back(o);
    notify(o);
  }
}

}  // namespace engine::ui
