#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/component.h"

namespace desktop {

// What the screens need to know of the link to the phone.
struct LinkGlance {
  bool paired = false;             // a phone is paired with this computer
  bool pairingGone = false;        // the phone no longer has this pairing
  std::optional<std::string> way;  // "local" or "relay" while the phone is reached
  std::string phoneName;
  int waiting = 0;  // texts waiting for the phone
};

// The one line of the link status bar.
std::string linkLine(const LinkGlance& link);

// The bar across the shell while a paired phone is out of reach: how the link stands and what waits.
class LinkStatus : public engine::ui::StatelessComponent {
 public:
  explicit LinkStatus(LinkGlance link) : link(std::move(link)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  LinkGlance link;
};

// The content pane while no conversation is open.
class NothingOpen : public engine::ui::StatelessComponent {
 public:
  explicit NothingOpen(std::optional<LinkGlance> link) : link(std::move(link)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::optional<LinkGlance> link;
};

struct DeskShellParts {
  // The link to the phone as it stands now; unset (or answering none) while this computer has no link.
  std::function<std::optional<LinkGlance>()> link;
};

// The main window's shell on the desktop: the app shell with the link status bar and the empty pane.
class DeskShell : public engine::ui::StatefulComponent {
 public:
  explicit DeskShell(DeskShellParts parts = {}) : parts(std::move(parts)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  DeskShellParts parts;
};

}  // namespace desktop
