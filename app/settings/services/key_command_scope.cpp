#include "app/settings/services/key_command_scope.h"

#include "app/settings/lock/app_lock.h"
#include "engine/ui/focus.h"
#include "engine/ui/ui_root.h"

namespace services {

namespace ui = engine::ui;

namespace {

class ScopeState : public ui::State<KeyCommandScope> {
 public:
  void initState() override {
    node_.canRequestFocus = false;
    node_.skipTraversal = true;
    node_.onKey = [this](ui::FocusNode&, const ui::KeyEvent& event) { return onKey(event); };
  }

  ui::Child build(ui::BuildContext&) override {
    return std::make_shared<ui::Focus>(component().child, &node_);
  }

 private:
  ui::KeyResult onKey(const ui::KeyEvent& event) {
    if (event.type == ui::KeyType::up) return ui::KeyResult::ignored;
    if (settings::AppLock::instance().locked()) return ui::KeyResult::ignored;
    ui::FocusNode* focused = root().focus().primaryFocus();
    const bool typing = focused && focused->textInput != nullptr;
    auto command = Keys::instance().commandFor(event, typing);
    if (!command || !component().perform) return ui::KeyResult::ignored;
    return component().perform(*command) ? ui::KeyResult::handled : ui::KeyResult::ignored;
  }

  ui::FocusNode node_{"key commands"};
};

}  // namespace

std::unique_ptr<ui::StateBase> KeyCommandScope::createState() const {
  return std::make_unique<ScopeState>();
}

}  // namespace services
