#pragma once

// The "New message" page: picked people as chips, the "To" field, and the rows the search finds. "Next"
// opens the conversation of exactly the picked people (through `onOpen`).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/records/person.h"
#include "app/doviridaz/ui/compose/network_people.h"
#include "engine/ui/component.h"

namespace doviridaz {

class ComposeScreen : public engine::ui::StatefulComponent {
 public:
  ComposeScreen(core::Sms& sms, NetworkPeople& networks, std::optional<std::string> body = std::nullopt)
      : sms(&sms), networks(&networks), body(std::move(body)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  core::Sms* sms;
  NetworkPeople* networks;
  std::optional<std::string> body;
  // Opens the thread with these people and the draft; the shell or the page stack gives it.
  std::function<void(std::int64_t, const std::vector<core::Person>&, const std::optional<std::string>&)>
      onOpen;
  std::function<void()> onBack;
  static constexpr const char* kUsagePage = "new/message";
};

}  // namespace doviridaz
