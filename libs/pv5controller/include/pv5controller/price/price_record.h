#pragma once

#include <pv5controller/records.h>
#include <pv5controller/util/tenths_format.h>

#include <optional>
#include <string>
#include <string_view>

namespace pv5controller {

/// The record for a price text of the product table; none when the text cannot be converted.
///
/// A text with two decimals gets the tenths digit of its format, and a blank price's text gives
/// `blank_price_digits`. The layout is dd.dd from 10 on, and otherwise that of the format.
[[nodiscard]] std::optional<data3_s> to_price_record(const std::string& price, TenthsFormat format);

/// True for a text that the sign shows as it is written, in every format: digits with at most one
/// point, or a blank price's text with '?' in its digit places. The empty text, which is no price,
/// passes too.
[[nodiscard]] bool is_price_text(std::string_view text);

}  // namespace pv5controller
