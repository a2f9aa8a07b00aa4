#pragma once

#include <string>

namespace pv5controller {

/// How the last digit of a price is shown.
enum class TenthsFormat { small_9 = 0, small_7 = 1, nine_tenths = 2, none = 5, adjustable = 24 };

/// True for "none" and "adjustable". Their modules draw the four digits of each line as they come,
/// with the point where the first product's display price has it; the others align two digits
/// before the point and add the tenths digit themselves.
[[nodiscard]] constexpr bool has_free_point(TenthsFormat format) {
  return format == TenthsFormat::none || format == TenthsFormat::adjustable;
}

/// The format that the "/format" resource names: "small 9", "small 7", "9/10", "none" or
/// "adjustable". Logs and throws `std::runtime_error` for any other text.
[[nodiscard]] TenthsFormat to_tenths_format(const std::string& name);

/// The reverse, which also calls the value 8 "adjustable". Fails in the same way.
[[nodiscard]] std::string to_tenths_value(TenthsFormat format);

}  // namespace pv5controller
