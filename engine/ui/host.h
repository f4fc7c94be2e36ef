#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/geometry.h"

namespace engine::ui {

enum class Cursor { basic, click, text, grab, grabbing, resizeColumn, resizeRow, forbidden, none };

class TextInputClient;

// What a root needs from where it lives: a real window or the headless harness. Everything else is shared.
class Host {
 public:
  virtual ~Host() = default;
  virtual void scheduleFrame() = 0;
  virtual void setCursor(Cursor) {}
  virtual void setClipboardText(const std::string&) {}
  virtual void readClipboardText(std::function<void(std::optional<std::string>)> done) { done(std::nullopt); }
  // The client that receives composed text, or null when no text field has focus.
  virtual void setTextInputClient(TextInputClient*) {}
  virtual void setTextInputCaret(const Rect&) {}
  virtual void semanticsChanged() {}
};

// The host of the headless harness: frames run when the harness pumps; clipboard lives in memory.
class HeadlessHost : public Host {
 public:
  void scheduleFrame() override { framePending = true; }
  void setCursor(Cursor c) override { cursor = c; }
  void setClipboardText(const std::string& t) override { clipboard = t; }
  void readClipboardText(std::function<void(std::optional<std::string>)> done) override { done(clipboard); }
  void setTextInputClient(TextInputClient* c) override { textClient = c; }
  void setTextInputCaret(const Rect& r) override { caret = r; }
  bool framePending = false;
  Cursor cursor = Cursor::basic;
  std::optional<std::string> clipboard;
  TextInputClient* textClient = nullptr;
  Rect caret;
};

}  // namespace engine::ui
