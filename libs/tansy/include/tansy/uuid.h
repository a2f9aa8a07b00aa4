#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tansy {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  /// Lower-case hexadecimal in the groups 8-4-4-4-12.
  std::string to_string() const;
};

/// A new random identifier.
Uuid make_uuid();

}  // namespace tansy
