#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/task.h"

namespace doviridaz {
class Friends;
}

namespace desktop {

// What the desktop's username chats ask of the friends service: sending a text to a friend, and keeping
// the read marks it passes on to the user's other devices. None is in place until the service is made;
// without it no text leaves this computer (a sent text stays as failed) and read marks stay local.
class Friends {
 public:
  virtual ~Friends() = default;

  // True while the service has been started.
  virtual bool running() const = 0;
  // The chat with the address is read up to `at` (ms).
  virtual void noteRead(const std::string& address, std::int64_t at) = 0;
  // True when the text was handed to the network; the service reports the row back through the facade.
  virtual base::Task<bool> sendText(std::string address, std::string text) = 0;

  static Friends* instance();
  // Puts the service in place; none takes it away again.
  static void use(std::shared_ptr<Friends> friends);
  // Puts the app's friends service in place (the start-up does, once it has made it).
  static void useService(std::shared_ptr<doviridaz::Friends> service);

  // The hooks of the desktop's chat stores: read marks go to the running service, texts to the service.
  static void noteReadIfRunning(const std::string& address, std::int64_t at);
  static base::Task<bool> send(std::string address, std::string text);
};

}  // namespace desktop
