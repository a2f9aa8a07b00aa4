#pragma once

#include <pv5controller/modules/legacy_receiver.h>

#include <cstdint>

namespace pv5controller {

/// A moment on a driver's own clock.
struct DriverTime {
  std::uint8_t seconds = 0;
  std::uint8_t minutes = 0;
  std::uint8_t hours = 0;
  std::uint8_t day = 0;
  std::uint8_t month = 0;  ///< Counted from 0.
  std::uint8_t year = 0;   ///< Since 1900.
};

/// What an earlier-generation driver reports about itself.
struct DriverStatus {
  bool valid = false;
  std::uint8_t address = 0;
  std::uint8_t firmware_high = 0;
  std::uint8_t firmware_low = 0;
  DriverTime current_time;
  DriverTime last_reset;
  std::int8_t temperature = 0;        ///< Degrees Fahrenheit.
  std::uint8_t dim_level = 0;         ///< 0 to 63.
  std::uint8_t dimming_mode = 0;      ///< 0 is manual.
  std::uint8_t sensor_flags = 0;      ///< Bit 0: temperature sensor failed; bit 1: light sensor.
  std::int8_t sensor_offset = 0;      ///< Degrees Fahrenheit.
  std::uint8_t com1_device = 0;       ///< 0 none, 1 modem, 2 radio, 3 wired.
  std::uint8_t timing_reference = 0;  ///< 0 none, 1 clock, 2 GPS, 3 GPS error, 50 or 60 mains.
  std::uint8_t display_type = 0;
  std::uint16_t word_108 = 0;  ///< These two are kept as received; their meaning is not known.
  std::uint8_t byte_105 = 0;

  [[nodiscard]] int firmware_revision() const { return firmware_high << 8 | firmware_low; }

  /// Rounded to the nearest.
  [[nodiscard]] int kelvin() const;
};

/// Reads the answer to a status request. What a short answer lacks is 0.
[[nodiscard]] DriverStatus to_driver_status(const LegacyResponse& response);

}  // namespace pv5controller
