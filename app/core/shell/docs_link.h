#pragma once

#include <optional>
#include <string>

#include "engine/ui/component.h"

namespace core {

// The help page of a topic on the product's web site (its first site host): "https://" + host + "/docs/",
// then the topic and "/" when there is one. None while the build names no site.
std::optional<std::string> docsAddress(const std::string& topic = {});
// Opens it in the browser through the facade.
void openDocs(const std::string& topic = {});
// The "Help with this" button; nothing while the build names no site, so there is no dead button.
engine::ui::Child docsButton(const std::string& topic);

}  // namespace core
