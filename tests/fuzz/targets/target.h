#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using Inputs = std::vector<std::string>;

/// A reader of outside bytes.
struct Target {
  /// Feeds it any bytes at all. Throws when it breaks a promise.
  void (*run)(std::string_view input);
  /// Where the fuzzer starts: sound traffic, and every input that has ever shown a fault.
  Inputs (*seeds)();
};

extern const Target drivers, eeprom, fastcgi, messaging, modules, pos, radios;

/// Throws std::logic_error with the promise unless it holds.
void require(bool holds, const char* promise);

/// An input can hold several messages. A separator parts them, because lengths would not survive
/// the fuzzer's insertions.
[[nodiscard]] std::vector<std::string_view> messages_in(std::string_view input);
[[nodiscard]] std::string input_of(const std::vector<std::string>& messages);

/// The bytes of pairs of hexadecimal digits, the form in which a fuzzer reports an input.
[[nodiscard]] std::string from_hex(std::string_view digits);

/// Removes the first byte, and turns it into a number below `count`.
[[nodiscard]] unsigned take_choice(std::string_view& input, unsigned count);

}  // namespace fuzz
