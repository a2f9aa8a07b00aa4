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

/// True for a text that the sign, in this format, shows as the value that it says: a number whose
/// digits `to_price_record` keeps in their places, or a blank price's text with '?' in its digit
/// places. A text of two decimals below 10 stands for its value with the format's own tenths digit,
/// as 3.45 for 3.459 under "9/10". The empty text, which is no price, passes too.
[[nodiscard]] bool is_price_text(const std::string& text, TenthsFormat format);

/// The same for a text whose record `to_price_record` has already made.
[[nodiscard]] bool holds_price_text(const data3_s& record, const std::string& text,
                                    TenthsFormat format);

}  // namespace pv5controller
