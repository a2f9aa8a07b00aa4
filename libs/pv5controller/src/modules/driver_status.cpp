#include <pv5controller/modules/driver_status.h>

#include <cmath>

namespace pv5controller {
namespace {

DriverTime time_at(const LegacyResponse& response, std::size_t offset) {
  const auto* bytes = &response.payload[offset];
  return {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]};
}

}  // namespace

int DriverStatus::kelvin() const {
  return static_cast<int>(std::lround((temperature - 32) * 5.0 / 9 + 273.15));
}

DriverStatus to_driver_status(const LegacyResponse& response) {
  const auto& bytes = response.payload;
  return {.valid = true,
          .address = response.address,
          .firmware_high = bytes[21],
          .firmware_low = bytes[22],
          .current_time = time_at(response, 28),
          .last_reset = time_at(response, 34),
          .temperature = static_cast<std::int8_t>(bytes[41]),
          .dim_level = bytes[42],
          .dimming_mode = bytes[43],
          .sensor_flags = bytes[80],
          .sensor_offset = static_cast<std::int8_t>(bytes[117]),
          .com1_device = bytes[118],
          .timing_reference = bytes[125],
          .display_type = bytes[128],
          .word_108 = static_cast<std::uint16_t>(bytes[109] << 8 | bytes[108]),
          .byte_105 = bytes[105]};
}

}  // namespace pv5controller
