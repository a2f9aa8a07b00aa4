// The live EEPROM image and its file. Every function takes the sign state lock itself.
#pragma once

#include <pv5controller/ports/comm_option.h>

#include <cstdint>

#include "panel/eeprom_image.h"

namespace panel {

/// Guarded by the sign state lock.
extern EepromImage eeprom;

/// Reads the file into the image; a missing, short or foreign one gives the default. Call it before
/// "/pos" can be changed, or that change is lost. The front panel loads only if nobody has.
void load_eeprom_image();
[[nodiscard]] bool eeprom_image_loaded();

/// Writes the image, power-safe, when it was loaded and differs from the file. False, after a log
/// line, when the write failed.
bool save_eeprom_image();

/// What the address-table queries give where stepping ends.
constexpr std::uint8_t no_address = 255;

// These read the marks in the driver-info table of the port's current network.

/// The end of the run of marked addresses from 1 on; 0 when there is none.
[[nodiscard]] std::uint8_t last_marked_address(const pv5controller::comm_option& port);
/// The first marked address that follows an unmarked one; 0 when there is none.
[[nodiscard]] std::uint8_t first_set_after_clear(const pv5controller::comm_option& port);
/// Steps through the addresses, wrapping between 63 and 0, up to those two.
[[nodiscard]] std::uint8_t next_address(const pv5controller::comm_option& port,
                                        std::uint8_t address);
[[nodiscard]] std::uint8_t previous_address(const pv5controller::comm_option& port,
                                            std::uint8_t address);

}  // namespace panel
