#include <pv5controller/radio/pv3_table.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace pv5controller {
namespace {

constexpr std::uint16_t weakest_signal = 599;

// An entry is the address, a comma, four digits of signal value and two line-end characters.
constexpr std::size_t address_size = 12;
constexpr std::size_t signal_position = address_size + 1;
constexpr std::size_t entry_size = 19;

constexpr int fewest_lines = 3;
constexpr std::size_t latest_first_comma = 19;

RadioAddress read_address(std::string_view digits) {
  RadioAddress address;
  for (std::size_t index = 0; index < address.size(); ++index) {
    address[index] = input_2chars_to_byte(digits, 2 * index);
  }
  return address;
}

}  // namespace

bool RadioTableEntry::is_present() const { return signal <= weakest_signal; }

std::optional<RadioTable> parse_radio_table(std::string_view answer) {
  const std::size_t comma = answer.find(',');
  if (comma < address_size || comma > latest_first_comma) return std::nullopt;
  if (std::ranges::count(answer, '\r') < fewest_lines) return std::nullopt;

  RadioTable table;
  // The zero bytes that stand in for a missing entry read as a signal too weak to count.
  std::string entries(answer.substr(comma - address_size));
  entries.resize(table.size() * entry_size);
  for (std::size_t index = 0; index < table.size(); ++index) {
    const auto entry = std::string_view(entries).substr(index * entry_size);
    table[index] = {read_address(entry), input_4chars_to_word(entry, signal_position)};
  }
  return table;
}

std::optional<RadioAddress> parse_radio_address(std::string_view text) {
  if (text.size() < address_size) return std::nullopt;
  std::string digits(text.substr(0, address_size));
  for (char& digit : digits) {
    digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
  }
  return read_address(digits);
}

std::uint8_t Char2Hex(char character) {
  const auto code = static_cast<std::uint8_t>(character);
  return static_cast<std::uint8_t>(code < 'A' ? code - '0' : code - 'A' + 10);
}

std::uint8_t input_2chars_to_byte(std::string_view text, std::size_t position) {
  return static_cast<std::uint8_t>(Char2Hex(text[position]) * 16 + Char2Hex(text[position + 1]));
}

std::uint16_t input_4chars_to_word(std::string_view text, std::size_t position) {
  return convert_8bit_MSB_LSB_to_16bit(input_2chars_to_byte(text, position),
                                       input_2chars_to_byte(text, position + 2));
}

std::uint16_t convert_8bit_MSB_LSB_to_16bit(std::uint8_t msb, std::uint8_t lsb) {
  return static_cast<std::uint16_t>(msb << 8 | lsb);
}

}  // namespace pv5controller
