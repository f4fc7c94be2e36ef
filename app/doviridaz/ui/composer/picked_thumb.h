#pragma once

#include <string>

#include "engine/ui/component.h"

namespace doviridaz {

// One picked picture in the composer's strip: the picture itself, read from disk and decoded aside at the
// size it is shown; its file name while that runs, or when the file is no picture the decoder knows.
class PickedThumb : public engine::ui::StatefulComponent {
 public:
  PickedThumb(std::string path, double side) : path(std::move(path)), side(side) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::string path;
  double side;
};

}  // namespace doviridaz
