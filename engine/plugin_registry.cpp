#include "engine/plugin_registry.h"

namespace engine {

PluginRegistrar& PluginRegistry::registrarForPlugin(const std::string& name) {
  for (auto& r : registrars_)
    if (r->name() == name) return *r;
  registrars_.push_back(std::make_unique<PluginRegistrar>(name, messenger_, view_));
  return *registrars_.back();
}

std::vector<std::string> PluginRegistry::registeredNames() const {
  std::vector<std::string> names;
  for (const auto& r : registrars_)
    names.push_back(r->name());
  return names;
}

}  // namespace engine
