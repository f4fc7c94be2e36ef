#pragma once

// Hears ATK signals from every accessible object, the way the AT-SPI bridge hears them, for tests of what
// a screen reader would be told.

#include <atk/atk.h>

#include <map>
#include <string>
#include <vector>

namespace engine::ui::testing {

struct AtkEvent {
  std::string signal;  // "children-changed::add", "state-change::showing", "text-insert", ...
  AtkObject* source = nullptr;
  AtkObject* child = nullptr;  // the added or removed child
  std::string text;            // inserted or removed text
  int at = -1;                 // where text was inserted or removed, or where the caret went
  bool on = false;             // a state's new value
};

inline std::map<std::string, std::string> attributesOf(AtkObject* o) {
  std::map<std::string, std::string> out;
  AtkAttributeSet* set = atk_object_get_attributes(o);
  for (GSList* l = set; l; l = l->next) {
    auto* a = static_cast<AtkAttribute*>(l->data);
    out[a->name] = a->value;
  }
  atk_attribute_set_free(set);
  return out;
}

// The text of o and its descendants read through AtkText, one line each.
inline std::string textsBelow(AtkObject* o) {
  std::string out;
  if (ATK_IS_TEXT(o)) {
    gchar* t = atk_text_get_text(ATK_TEXT(o), 0, -1);
    out += std::string(t ? t : "") + "\n";
    g_free(t);
  }
  for (int i = 0; i < atk_object_get_n_accessible_children(o); ++i) {
    AtkObject* c = atk_object_ref_accessible_child(o, i);
    out += textsBelow(c);
    g_object_unref(c);
  }
  return out;
}

class AtkEventLog {
 public:
  AtkEventLog() {
    g_type_class_unref(g_type_class_ref(ATK_TYPE_OBJECT));
    g_type_default_interface_unref(g_type_default_interface_ref(ATK_TYPE_TEXT));
    for (auto [name, type] : {std::pair{"children-changed", ATK_TYPE_OBJECT},
                              {"state-change", ATK_TYPE_OBJECT},
                              {"text-insert", ATK_TYPE_TEXT},
                              {"text-remove", ATK_TYPE_TEXT},
                              {"text-caret-moved", ATK_TYPE_TEXT},
                              {"text-selection-changed", ATK_TYPE_TEXT}}) {
      guint id = g_signal_lookup(name, type);
      hooks_.emplace_back(id, g_signal_add_emission_hook(id, 0, &AtkEventLog::hear, this, nullptr));
    }
  }
  ~AtkEventLog() {
    for (auto [id, hook] : hooks_)
      g_signal_remove_emission_hook(id, hook);
  }
  AtkEventLog(const AtkEventLog&) = delete;
  AtkEventLog& operator=(const AtkEventLog&) = delete;

  std::vector<AtkEvent> events;

 private:
  static gboolean hear(GSignalInvocationHint* hint, guint n, const GValue* values, gpointer data) {
    AtkEvent e;
    e.signal = g_signal_name(hint->signal_id);
    if (hint->detail) e.signal += std::string("::") + g_quark_to_string(hint->detail);
    e.source = ATK_OBJECT(g_value_get_object(&values[0]));
    if (e.signal.rfind("children-changed", 0) == 0 && n >= 3)
      e.child = static_cast<AtkObject*>(g_value_get_pointer(&values[2]));
    if (e.signal.rfind("state-change", 0) == 0 && n >= 3) {
      e.signal = std::string("state-change::") + g_value_get_string(&values[1]);
      e.on = g_value_get_boolean(&values[2]);
    }
    if (e.signal.rfind("text-", 0) == 0 && n >= 2 && G_VALUE_HOLDS_INT(&values[1]))
      e.at = g_value_get_int(&values[1]);
    if (e.signal.rfind("text-", 0) == 0 && n >= 4) e.text = g_value_get_string(&values[3]);
    static_cast<AtkEventLog*>(data)->events.push_back(e);
    return TRUE;
  }
  std::vector<std::pair<guint, gulong>> hooks_;
};

}  // namespace engine::ui::testing
