#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/looks/effect_catalogue.h"
#include "engine/ui/component.h"
#include "engine/ui/text.h"

namespace looks {

// What a page keeps to play effects on its layer. Playing while no layer is attached does nothing.
class EffectLayerHandle {
 public:
  void play(ScreenEffect effect, const std::string& caption) {
    if (play_) play_(effect, caption);
  }
  bool attached() const { return static_cast<bool>(play_); }
  // The effect on screen now, if any.
  std::optional<ScreenEffect> running() const { return running_ ? running_() : std::nullopt; }

 private:
  friend class EffectLayerState;
  std::function<void(ScreenEffect, const std::string&)> play_;
  std::function<std::optional<ScreenEffect>()> running_;
};

// Lies over a whole page and plays one screen effect at a time; it never takes pointer input. The handle
// must outlive the layer.
class EffectLayer : public engine::ui::StatefulComponent {
 public:
  EffectLayer(EffectLayerHandle& handle, engine::ui::TextStyle captionStyle)
      : handle(&handle), captionStyle(std::move(captionStyle)) {}
  EffectLayerHandle* handle;
  engine::ui::TextStyle captionStyle;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// Lets a view deep inside a page play an effect on the page's layer.
class EffectsHost : public engine::ui::InheritedComponent {
 public:
  EffectsHost(std::function<void(ScreenEffect)> play, engine::ui::Child child)
      : InheritedComponent(std::move(child)), play(std::move(play)) {}
  std::function<void(ScreenEffect)> play;
  bool updateShouldNotify(const engine::ui::InheritedComponent&) const override { return false; }
  static const EffectsHost* maybeOf(engine::ui::BuildContext& context);
};

// Animates how one message bubble enters, by its bubble effect.
class BubbleEntrance : public engine::ui::StatefulComponent {
 public:
  BubbleEntrance(BubbleEffect effect, bool animate, engine::ui::Child child)
      : effect(effect), animate(animate), child(std::move(child)) {}
  BubbleEffect effect;
  bool animate;
  engine::ui::Child child;
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  // Scale and rotation (radians) of the bubble at progress t.
  static std::pair<double, double> at(BubbleEffect effect, double t);
};

}  // namespace looks
