#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

namespace app {

// The module's side of the links channel: it answers "open" from the launcher, and takes the links the
// launcher queued before the module was ready. Its handler goes in first and "take" is called once after,
// so every link arrives exactly once. Links wait here until an opener is set, so none is lost while the
// start-up is still running.
class LauncherLinks {
 public:
  using Opener = std::function<void(const std::string& link)>;

  explicit LauncherLinks(engine::BinaryMessenger& moduleMessenger);

  void start();
  // Hands every waiting link to `opener`, in arrival order, and every later one as it comes.
  void setOpener(Opener opener);

 private:
  void arrive(const std::string& link);

  engine::MethodChannel channel_;
  std::deque<std::string> waiting_;
  Opener opener_;
  bool started_ = false;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace app
