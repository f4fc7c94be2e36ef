#include "engine/ui/atk_bridge.h"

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
};

struct ZkAccessibleClass {
  AtkObjectClass parent;
};

ZkAccessible* self(gpointer p) { return reinterpret_cast<ZkAccessible*>(p); }

AtkRole roleOf(const SemanticsProperties& p) {
  switch (p.role) {
    case SemanticsRole::button: return ATK_ROLE_PUSH_BUTTON;
    case SemanticsRole::checkbox: return ATK_ROLE_CHECK_BOX;
    case SemanticsRole::toggle: return ATK_ROLE_TOGGLE_BUTTON;
    case SemanticsRole::slider: return ATK_ROLE_SLIDER;
    case SemanticsRole::textField: return ATK_ROLE_ENTRY;
    case SemanticsRole::dialog: return ATK_ROLE_DIALOG;
    case SemanticsRole::menu: return ATK_ROLE_MENU;
    case SemanticsRole::menuItem: return ATK_ROLE_MENU_ITEM;
    case SemanticsRole::list: return ATK_ROLE_LIST;
    case SemanticsRole::listItem: return ATK_ROLE_LIST_ITEM;
    case SemanticsRole::heading: return ATK_ROLE_HEADING;
    case SemanticsRole::image: return ATK_ROLE_IMAGE;
    case SemanticsRole::link: return ATK_ROLE_LINK;
    case SemanticsRole::tab: return ATK_ROLE_PAGE_TAB;
    case SemanticsRole::group: return ATK_ROLE_PANEL;
    case SemanticsRole::radioGroup: return ATK_ROLE_PANEL;
    case SemanticsRole::radio: return ATK_ROLE_RADIO_BUTTON;
    case SemanticsRole::progressBar: return ATK_ROLE_PROGRESS_BAR;
    case SemanticsRole::none: return p.label.empty() ? ATK_ROLE_PANEL : ATK_ROLE_LABEL;
  }
  return ATK_ROLE_PANEL;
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
  iface->get_n_actions = [](AtkAction* a) -> gint { return static_cast<gint>(actionsOf(*self(a)->properties).size()); };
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

GType accessibleType();

void classInit(gpointer klass, gpointer) {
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
    if (p.toggled.value_or(false) && p.role == SemanticsRole::toggle) atk_state_set_add_state(s, ATK_STATE_PRESSED);
    if (p.selected) atk_state_set_add_state(s, ATK_STATE_SELECTABLE);
    if (p.selected.value_or(false)) atk_state_set_add_state(s, ATK_STATE_SELECTED);
    if (p.focusable) atk_state_set_add_state(s, ATK_STATE_FOCUSABLE);
    if (p.focused) atk_state_set_add_state(s, ATK_STATE_FOCUSED);
    if (p.expanded) atk_state_set_add_state(s, ATK_STATE_EXPANDABLE);
    if (p.expanded.value_or(false)) atk_state_set_add_state(s, ATK_STATE_EXPANDED);
    return s;
  };
  G_OBJECT_CLASS(klass)->finalize = [](GObject* o) {
    delete self(o)->properties;
    delete self(o)->rect;
    for (AtkObject* c : *self(o)->children) g_object_unref(c);
    delete self(o)->children;
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(o)))->finalize(o);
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

AtkObject* newAccessible(AtkBridge* bridge, int id) {
  auto* o = static_cast<ZkAccessible*>(g_object_new(accessibleType(), nullptr));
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
  for (auto& [id, o] : objects_) self(o)->bridge = nullptr;
  g_object_unref(root_);
}

void AtkBridge::setParent(AtkObject* parent) { atk_object_set_parent(root_, parent); }

AtkObject* AtkBridge::sync(const SemanticsNode& node, AtkObject* parent, std::map<int, AtkObject*>& seen) {
  AtkObject* o;
  auto it = objects_.find(node.id);
  if (it != objects_.end()) {
    o = ATK_OBJECT(g_object_ref(it->second));
  } else {
    o = newAccessible(this, node.id);
  }
  seen[node.id] = o;
  ZkAccessible* z = self(o);
  SemanticsProperties old = *z->properties;
  *z->properties = node.properties;
  *z->rect = node.rect;
  if (node.id != 0) {
    atk_object_set_role(o, roleOf(node.properties));
    if (old.label != node.properties.label || !atk_object_get_name(o)) atk_object_set_name(o, node.properties.label.c_str());
    if (old.hint != node.properties.hint) atk_object_set_description(o, node.properties.hint.c_str());
    atk_object_set_parent(o, parent);
    bool was = old.toggled.value_or(false) || old.checked.value_or(false);
    bool now = node.properties.toggled.value_or(false) || node.properties.checked.value_or(false);
    if (was != now) atk_object_notify_state_change(o, ATK_STATE_CHECKED, now);
    if (old.selected.value_or(false) != node.properties.selected.value_or(false))
      atk_object_notify_state_change(o, ATK_STATE_SELECTED, node.properties.selected.value_or(false));
  }
  std::vector<AtkObject*> children;
  for (auto& c : node.children) children.push_back(sync(c, o, seen));
  bool changed = children != *z->children;
  for (AtkObject* c : *z->children) g_object_unref(c);
  *z->children = std::move(children);
  if (changed) g_signal_emit_by_name(o, "children-changed", 0, nullptr);
  return o;
}

void AtkBridge::update(const SemanticsNode& root) {
  std::map<int, AtkObject*> seen;
  SemanticsNode top = root;
  top.id = 0;
  AtkObject* r = sync(top, nullptr, seen);
  g_object_unref(r);
  // Objects whose node is gone are released by their old parents above; forget them here.
  objects_ = std::move(seen);
}

}  // namespace engine::ui
