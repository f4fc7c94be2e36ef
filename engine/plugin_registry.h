#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"

namespace engine {

class View;

// What a native plugin gets to register itself: the host end of the messenger and the view.
class PluginRegistrar {
 public:
  PluginRegistrar(std::string name, BinaryMessenger& messenger, View* view)
      : name_(std::move(name)), messenger_(messenger), view_(view) {}
  const std::string& name() const { return name_; }
  BinaryMessenger& messenger() const { return messenger_; }
  View* view() const { return view_; }

 private:
  std::string name_;
  BinaryMessenger& messenger_;
  View* view_;
};

// Hands out one registrar per plugin name and remembers the order in which plugins registered.
class PluginRegistry {
 public:
  PluginRegistry(BinaryMessenger& hostMessenger, View* view) : messenger_(hostMessenger), view_(view) {}

  // The registrar for `name`; asking again for a name gives the same registrar.
  PluginRegistrar& registrarForPlugin(const std::string& name);
  std::vector<std::string> registeredNames() const;

 private:
  BinaryMessenger& messenger_;
  View* view_;
  std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace engine
