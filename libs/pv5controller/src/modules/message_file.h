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

  /// The base price of `source`, with its offsets if the POS feeds `line`, in the layout d.dd.
  [[nodiscard]] data3_s with_offsets(std::size_t source, std::size_t line) const;
};

/// Three frames of five lines each. The first line of a frame is the one that the driver shows.
[[nodiscard]] std::vector<std::uint8_t> make_message_file(const SignPrices& prices,
                                                          const FrameLines& lines,
                                                          std::uint8_t frame_mask,
                                                          std::uint8_t frame_hold);

/// The price of one line, counted from 0, for an RTD unit.
[[nodiscard]] std::array<std::uint8_t, 32> make_rtd_record(const data3_s& price, std::size_t line);

}  // namespace pv5controller
