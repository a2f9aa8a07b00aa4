#include <pv5controller/modules/conversion_table.h>

#include <algorithm>

namespace pv5controller {

void ConversionTable::set(std::uint8_t driver_address, const FrameLines& lines) {
  const auto entry = std::ranges::find(entries_, driver_address, &Entry::driver_address);
  if (entry == entries_.end()) {
    entries_.push_back({driver_address, lines});
  } else {
    entry->lines = lines;
  }
}

FrameLines ConversionTable::lines_of(std::uint8_t driver_address) const {
  if (entries_.empty()) return {};
  const auto entry = std::ranges::find(entries_, driver_address, &Entry::driver_address);
  return entry == entries_.end() ? entries_.front().lines : entry->lines;
}

}  // namespace pv5controller
