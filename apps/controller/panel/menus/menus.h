// The screens that the front panel opens. All run on its thread, and all but SELECT FUNCTION inside
// a cold function.
#pragma once

#include <cstdint>

#include "panel/front_panel.h"

namespace panel {

/// The root of the menu tree. While a price update is being retried, it only ends that state.
void MenuEntry();

/// Chooses automatic or manual dimming, blanks the sign, or restarts a blanked one.
void MenuDimming();

/// Takes a price for one line (0 to 4) of each active frame. The UPDATE key sends them to the sign.
void MenuManualLinePrice(std::uint8_t line);

/// Chooses the function and stores it in the EEPROM image. Nothing is stored after a stop.
void MenuSelectFunction(StopPredicate stop);

constexpr Screens menu_screens{MenuEntry, MenuDimming, MenuManualLinePrice, MenuSelectFunction};

}  // namespace panel
