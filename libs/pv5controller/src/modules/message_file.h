// The two forms in which earlier-generation equipment takes prices.
#pragma once

#include <pv5controller/modules/conversion_table.h>
#include <pv5controller/records.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pv5controller {

/// A copy of everything that decides what the price lines show.
struct SignPrices {
  PriceTable base;
  PriceTable shown;
  PosConfig_s config;
  OffsetTable offsets;

  /// The price of `source`, with its offsets if the POS feeds `line`. In another layout than d.dd
  /// that is the shown price, unless the base price is blank.
  [[nodiscard]] data3_s with_offsets(std::size_t source, std::size_t line) const;
};

/// Three frames of five lines each. The first line of a frame is the one that the driver shows.
[[nodiscard]] std::vector<std::uint8_t> make_message_file(const SignPrices& prices,
                                                          const FrameLines& lines,
                                                          std::uint8_t frame_mask,
                                                          std::uint8_t frame_hold);

using RtdRecord = std::array<std::uint8_t, 32>;

/// One record a line. Frame 0 gives the base prices; frames 1 to 3 give those from that frame on,
/// with their offsets.
[[nodiscard]] std::vector<RtdRecord> make_rtd_records(const SignPrices& prices, std::size_t frame);

}  // namespace pv5controller
