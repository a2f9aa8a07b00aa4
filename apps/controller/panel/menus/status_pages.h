#pragma once

#include <cstdint>

namespace panel {

/// Asks a driver of the current port's selected network for its status and turns a page of it every
/// two seconds, until ESC, ENTER, an arrow or a leave request. A silent driver gets a message.
void ShowDisplayStatusPages(std::uint8_t address);

}  // namespace panel
