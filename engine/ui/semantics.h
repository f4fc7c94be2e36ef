#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/render_component.h"

namespace engine::ui {

enum class SemanticsRole {
  none,
  button,
  checkbox,
  toggle,
  slider,
  textField,
  dialog,
  menu,
  menuItem,
  list,
  listItem,
  heading,
  image,
  link,
  tab,
  group,
  radioGroup,
  radio,
  progressBar
};

// How a screen reader announces what appears or changes inside a node: not at all (off), once it has
// finished speaking (polite), or at once, interrupting it (assertive).
enum class LiveRegion { off, polite, assertive };

// What an editable field holds, as a screen reader reads and follows it: its text (bullets when obscured),
// and where the selection begins and where the caret is, in characters. base equals extent for a caret.
struct TextFieldState {
  std::string text;
  int base = 0, extent = 0;
  bool obscured = false, readOnly = false, multiline = false;
  bool operator==(const TextFieldState&) const = default;
};

struct SemanticsProperties {
  SemanticsRole role = SemanticsRole::none;
  std::string label, value, hint, identifier;
  std::optional<bool> enabled, toggled, selected, checked, expanded;
  // Identifiers of the nodes this one controls (a search field and the list it filters).
  std::vector<std::string> controls;
  // Numeric range of sliders and progress bars, as text.
  std::string minValue, maxValue;
  bool focusable = false, focused = false, inMutuallyExclusiveGroup = false;
  // A container keeps its own node even when nothing marks it; explicit children are not merged into it.
  bool container = false, explicitChildNodes = false;
  LiveRegion liveRegion = LiveRegion::off;
  // Set on the field node that holds an editable text (see EditableSemantics).
  std::optional<TextFieldState> editing;
  std::function<void()> onTap, onLongPress, onIncrease, onDecrease, onDismiss;
};

// Describes its subtree to assistive technology.
class Semantics : public RenderComponent {
 public:
  Semantics(SemanticsProperties properties, Child child)
      : RenderComponent({std::move(child)}), properties(std::move(properties)) {}
  SemanticsProperties properties;
};

// Hides its subtree from assistive technology.
class ExcludeSemantics : public RenderComponent {
 public:
  explicit ExcludeSemantics(Child child, bool excluding = true)
      : RenderComponent({std::move(child)}), excluding(excluding) {}
  bool excluding;
};

// Hides from assistive technology everything painted before it, the page behind a modal layer; its own
// subtree and what is painted above it stay readable. The last one painted wins.
class BlockSemantics : public RenderComponent {
 public:
  explicit BlockSemantics(Child child, bool blocking = true)
      : RenderComponent({std::move(child)}), blocking(blocking) {}
  bool blocking;
};

// Hands an editable text's state to the field node around it (a node with the text field role, or the
// merged node); where there is none, the editable text is a field node of its own.
class EditableSemantics : public RenderComponent {
 public:
  EditableSemantics(TextFieldState state, bool focused, Child child)
      : RenderComponent({std::move(child)}), state(std::move(state)), focused(focused) {}
  TextFieldState state;
  bool focused;
};

// Everything below is announced as one node.
class MergeSemantics : public RenderComponent {
 public:
  explicit MergeSemantics(Child child) : RenderComponent({std::move(child)}) {}
};

enum class SemanticsAction { tap, longPress, increase, decrease, dismiss };

struct SemanticsNode {
  int id = 0;
  Rect rect;  // window logical pixels
  SemanticsProperties properties;
  std::vector<SemanticsNode> children;
  const SemanticsNode* find(const std::function<bool(const SemanticsNode&)>& test) const;
};

// The tree assistive technology sees, rebuilt after each frame while someone listens.
class SemanticsOwner {
 public:
  void update(Element& root);
  const SemanticsNode& root() const { return root_; }
  const SemanticsNode* findByLabel(const std::string& label) const;
  bool perform(int id, SemanticsAction action);
  bool enabled = true;

 private:
  SemanticsNode root_;
  std::map<const Element*, int> ids_;
  int nextId_ = 1;
};

}  // namespace engine::ui
