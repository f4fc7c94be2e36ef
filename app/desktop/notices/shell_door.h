#pragma once

#include <cstdint>
#include <vector>

#include "app/core/records/person.h"

namespace desktop {

// What a pressed notice needs of the app's main window: whether it is there yet, and how to open a thread
// in it.
class ShellDoor {
 public:
  virtual ~ShellDoor() = default;
  virtual bool mounted() const = 0;
  virtual void home() = 0;
  virtual void openThread(std::int64_t thread, std::vector<core::Person> people) = 0;
};

}  // namespace desktop
