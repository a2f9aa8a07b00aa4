#pragma once

#include <cstdint>

namespace marrowby {

/// What a module shows.
enum class MTRX_Display_Mode : std::uint8_t {
  normal = 3,  ///< its prices and messages
  test = 4,    ///< the test pattern last sent
};

/// The number of a test pattern. The modules know 1 to 49.
enum class Test_Pattern : std::uint8_t {};

/// How far a chain has come in numbering its modules.
enum class Linear_Address_Status : std::uint8_t {
  initiated = 1,
  in_progress = 2,
  complete = 3,
  waiting_to_start = 4
};

}  // namespace marrowby
