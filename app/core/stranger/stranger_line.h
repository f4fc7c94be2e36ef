#pragma once

// The banner above the composer of a conversation with a number that is not in the contacts: what the
// number looks like, and Save, Block or Not now.

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/component.h"

namespace core {

// The icon and English text of a kind of number; kinds compare exactly, anything unknown reads as
// someone the user may know.
struct StrangerLook {
  std::string icon;
  std::string text;
  bool danger = false;
};
StrangerLook strangerLook(const std::string& kind);

// Holds nothing of its own; it is stateful only so that an answer arriving after the banner has gone
// shows no toast.
class StrangerLine : public engine::ui::StatefulComponent {
 public:
  StrangerLine(std::string address, std::string kind, std::function<void()> onNotNow)
      : address(std::move(address)), kind(std::move(kind)), onNotNow(std::move(onNotNow)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::string address;
  std::string kind;  // "spam", "business", or anything else
  std::function<void()> onNotNow;
};

}  // namespace core
