#include "targets/target.h"

#include <tansy/text.h>

#include <cstdint>
#include <stdexcept>

namespace fuzz {
namespace {

constexpr std::string_view separator = "~|~";

}  // namespace

void require(bool holds, const char* promise) {
  if (!holds) throw std::logic_error(tansy::cat("broken promise: ", promise));
}

std::vector<std::string_view> messages_in(std::string_view input) {
  std::vector<std::string_view> messages;
  for (std::size_t end = 0; (end = input.find(separator)) != input.npos;) {
    messages.push_back(input.substr(0, end));
    input.remove_prefix(end + separator.size());
  }
  messages.push_back(input);
  return messages;
}

std::string input_of(const std::vector<std::string>& messages) {
  return tansy::join(messages, separator);
}

std::string from_hex(std::string_view digits) {
  constexpr int base = 16;
  constexpr std::size_t digits_per_byte = 2;
  std::string bytes;
  for (std::size_t at = 0; at + 1 < digits.size(); at += digits_per_byte) {
    bytes.push_back(static_cast<char>(
        std::stoi(std::string(digits.substr(at, digits_per_byte)), nullptr, base)));
  }
  return bytes;
}

unsigned take_choice(std::string_view& input, unsigned count) {
  if (input.empty()) return 0;
  const std::uint8_t byte = input.front();
  input.remove_prefix(1);
  return byte % count;
}

}  // namespace fuzz
