#pragma once

#include <string_view>

// Scripts match these messages byte for byte: they are coloured even when standard output is no
// terminal, and some leave the colour switched on.
namespace tool {

inline constexpr std::string_view red = "\x1B[1;31m";
inline constexpr std::string_view green = "\x1B[1;32m";
inline constexpr std::string_view reset_colour = "\x1B[0m";

/// What follows a message's newline.
enum class Then { keep_colour, reset };

/// Writes and flushes a line in one piece, whichever thread calls.
void print_line(std::string_view text);

void print_green(std::string_view text, Then then);

/// Prints in red and returns the exit status of a failure.
[[nodiscard]] int fail(std::string_view text, Then then);
[[nodiscard]] int fail_to_open(std::string_view path);

}  // namespace tool
