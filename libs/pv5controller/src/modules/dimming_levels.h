#pragma once

#include <schema/Nusa.pb.h>

#include <algorithm>
#include <cstdint>

namespace pv5controller {

/// The dimming resource's values as percentages. The resource itself accepts any number.
struct DimmingLevels {
  explicit DimmingLevels(const nusa::Dimming& dimming)
      : level(percent(dimming.level())),
        minimum(percent(dimming.min())),
        maximum(percent(dimming.max())) {}

  std::uint8_t level;
  std::uint8_t minimum;
  std::uint8_t maximum;

 private:
  static std::uint8_t percent(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 100));
  }
};

}  // namespace pv5controller
