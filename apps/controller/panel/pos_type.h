// Who holds the POS set-up: the EEPROM image until the price tables are loaded, then the link.
// Both functions take the sign state lock themselves, and it must be free.
#pragma once

#include <schema/Nusa.pb.h>

#include <cstdint>

namespace panel {

/// Hands the image's set-up to the link, which takes prices from then on.
void start_pos_link(const nusa::PV5Products& products);

struct PosTypeChange {
  bool applied;
  std::uint8_t type_in_use;
};

/// Switches the image, and the link once it has started. A new type gets its default line set-up;
/// the type in use keeps the one it has.
[[nodiscard]] PosTypeChange change_pos_type(std::uint8_t type);

}  // namespace panel
