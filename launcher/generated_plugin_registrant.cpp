#include "launcher/generated_plugin_registrant.h"

void fl_register_plugins(engine::PluginRegistry* registry) {
  // Each plugin registers through the registrar handed out for its name; the plugins' engines attach
  // their channels to it as they are built.
  for (const char* name : kPluginNames)
    registry->registrarForPlugin(name);
}
