#pragma once

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace engine::ui {

enum class Brightness { light, dark };
enum class AppLifecycle { resumed, inactive, hidden };

// What the window tells the tree about itself.
struct MediaData {
  Size size{800, 600};  // logical pixels
  double devicePixelRatio = 1;
  EdgeInsets padding;  // areas covered by system bars and cut-outs
  Brightness brightness = Brightness::light;
  bool reduceMotion = false;
  double textScale = 1;
  bool operator==(const MediaData&) const = default;

  // The nearest media data; the caller rebuilds when it changes.
  static const MediaData& of(BuildContext& context);
};

class MediaScope : public InheritedComponent {
 public:
  MediaScope(MediaData data, Child child) : InheritedComponent(std::move(child)), data(data) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const MediaScope&>(old).data != data;
  }
  MediaData data;
};

}  // namespace engine::ui
