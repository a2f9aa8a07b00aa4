#pragma once

#include <pv5controller/records.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pv5controller {

/// The index of the price record shown in each frame. It comes from a stored tree and may be any
/// number; a message frame has -1.
using FrameLines = std::array<int, frame_count>;

/// Which price lines the earlier-generation drivers of one network show.
class ConversionTable {
 public:
  void set(std::uint8_t driver_address, const FrameLines& lines);

  /// A driver without an entry takes the first one; while there is none, the first price line.
  [[nodiscard]] FrameLines lines_of(std::uint8_t driver_address) const;

 private:
  struct Entry {
    std::uint8_t driver_address;
    FrameLines lines;
  };

  std::vector<Entry> entries_;
};

}  // namespace pv5controller
