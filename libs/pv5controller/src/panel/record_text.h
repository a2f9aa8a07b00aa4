// The characters that the LCD shows for the packed records.
#pragma once

#include <pv5controller/records.h>

#include <cstdint>
#include <span>
#include <string>

namespace pv5controller {

[[nodiscard]] std::string number_text(std::span<const std::uint8_t> record, std::uint8_t mode);
[[nodiscard]] std::string time_text(std::span<const std::uint8_t, 8> record, std::uint8_t mode);
[[nodiscard]] std::string date_text(const date_s& date, std::uint8_t mode);

}  // namespace pv5controller
