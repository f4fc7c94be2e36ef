#pragma once

#include <string>

namespace desktop {

// Where the desktop shows its notices. A notice is known by its key; posting a key again replaces it.
class Notifier {
 public:
  virtual ~Notifier() = default;
  // True when the notice was handed to the desktop.
  virtual bool post(const std::string& key, const std::string& title, const std::string& body) = 0;
  virtual void remove(const std::string& key) = 0;
};

}  // namespace desktop
