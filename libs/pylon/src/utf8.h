#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Protobuf refuses a whole message when one of its string fields is not valid UTF-8.
namespace pylon::pylon_internal {

bool is_valid_utf8(std::string_view text);

/// The text with "?" in place of every byte that is no part of a valid character.
std::string replace_invalid_utf8(std::string_view text);

/// The longest beginning of the text that fits in `size` bytes and ends between two characters.
std::string_view cut_between_characters(std::string_view text, std::size_t size);

}  // namespace pylon::pylon_internal
