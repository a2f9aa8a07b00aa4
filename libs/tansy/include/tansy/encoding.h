#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tansy {

/// Two lower-case hexadecimal digits.
std::string to_hex(std::uint8_t byte);

/// Every byte as the prefix and two digits, with the separator between them.
std::string join_hex(std::span<const std::uint8_t> bytes, std::string_view separator = "",
                     std::string_view prefix = "");

/// Base64 of RFC 4648, padded.
std::string encode_base64(std::string_view bytes);

}  // namespace tansy
