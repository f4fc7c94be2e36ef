#include "app/core/shell/docs_link.h"

#include "app/core/facade/sms.h"
#include "app/core/shell/icon_tap.h"
#include "app/core/state/site_host.h"
#include "engine/ui/layout.h"

namespace core {

std::optional<std::string> docsAddress(const std::string& topic) {
  if (siteHosts().empty()) return std::nullopt;
  std::string address = "https://" + siteHosts().front() + "/docs/";
  if (!topic.empty()) address += topic + "/";
  return address;
}

void openDocs(const std::string& topic) {
  if (std::optional<std::string> address = docsAddress(topic)) Sms::instance().openLink(*address);
}

engine::ui::Child docsButton(const std::string& topic) {
  if (!docsAddress(topic)) return std::make_shared<engine::ui::SizedBox>(0.0, 0.0);
  return engine::ui::keyed("docs-" + topic, std::make_shared<IconTap>(
                                                "info", "Help with this", [topic] { openDocs(topic); }, 20));
}

}  // namespace core
