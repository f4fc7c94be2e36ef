#pragma once

#include <cstdint>
#include <optional>

#include "engine/ui/component.h"

namespace me {

// The credit's flame mark: a gold sparkle with a glow that twinkles now and then, and at once when the
// count it stands for grows. Still while the platform or the tokens ask for reduced motion.
class TirlFlame : public engine::ui::StatefulComponent {
 public:
  explicit TirlFlame(double size, std::optional<std::int64_t> count = std::nullopt)
      : size(size), count(count) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  double size;
  std::optional<std::int64_t> count;

  static constexpr int kTwinkleMs = 900;
  static constexpr int kFirstWaitMs = 3000;
};

}  // namespace me
