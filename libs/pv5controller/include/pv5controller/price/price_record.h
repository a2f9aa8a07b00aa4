#pragma once

#include <pv5controller/records.h>
#include <pv5controller/util/tenths_format.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pv5controller {

/// The record for a price text of the product table; none when the text cannot be converted.
///
/// A text with two decimals gets the tenths digit of its format, and a blank price's text gives
/// `blank_price_digits`. The layout is dd.dd from 10 on, and otherwise that of the format.
[[nodiscard]] std::optional<data3_s> to_price_record(const std::string& price, TenthsFormat format);

/// True for a text that the sign, in this format, shows as the value that it says, when it draws
/// the point of every line after `point` characters (`decimal_point_offset`). The empty text, which
/// is no price, passes, and so does a blank price's text with '?' in its digit places.
///
/// Under "none" and "adjustable" the modules draw a line's four characters as they come, so a
/// number is shown as written when it has at most four digits, leading zeros counted, and `point`
/// of them before its point; ".99" counts as "0.99". The other formats align the point themselves:
/// there a number passes when `to_price_record` keeps its digits in their places, and a text of two
/// decimals below 10 stands for its value with the format's own tenths digit, as 3.45 for 3.459
/// under "9/10".
[[nodiscard]] bool is_price_text(const std::string& text, TenthsFormat format, std::size_t point);

/// What the sign shows for a text under the same terms, such as "0.995" for "09.95" under "none"
/// with the point after one character; none for a text that cannot be converted. Under the formats
/// that align the point it is the text of the record's price, such as 3.459 for 3.45 under "9/10".
[[nodiscard]] std::optional<std::string> shown_price_text(const std::string& text,
                                                          TenthsFormat format, std::size_t point);

/// True for digits with at most one point.
[[nodiscard]] bool is_number_text(std::string_view text);

/// True when the record that `to_price_record` made of the text holds the value that the text
/// says, the format's tenths digit standing in as above. This judges the record, not how the sign
/// draws it.
[[nodiscard]] bool holds_price_text(const data3_s& record, const std::string& text,
                                    TenthsFormat format);

}  // namespace pv5controller
