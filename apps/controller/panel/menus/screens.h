// The screens of the menu tree, each from the ENTER at its prompt on. Those that talk to displays
// use the current port.
#pragma once

namespace panel {

// The DIAGNOSTICS MENU

/// Detects the displays if that has not been done, and pages through the status of a chosen one.
void MenuDisplayStatus();
void MenuDetectDisplays();
/// The displays return to their prices when it ends.
void MenuTestPatterns();
void MenuPosPortMonitor();
void MenuPosStatus();
void MenuAbout();

// The DISPLAY MENU

/// ACTIVE PRICES, then SET HOLD TIME.
void MenuPriceOptions();
/// Gives every line another price style, and with it a price of zero.
void MenuDisplayOption();
/// LINE MAPPING, STYLE and DIMMING for the drivers of the earlier generation.
void MenuConfiguration();
/// POS INTERFACE, then the set-up of each line.
void MenuPosSettings();
/// The offsets reach the product table and the sign with the next price synchronisation.
void MenuPosPriceOffset();
/// A saved change stops the program, for the service manager to start it again.
void MenuModem();

}  // namespace panel
