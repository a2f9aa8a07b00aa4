#include <ipcadapter/escape.h>
#include <support/strprintf.h>

#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr char empty_label[] = "_";

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char read_escaped_byte(std::string_view digits) {
  std::uint8_t byte = 0;
  if (digits.size() != 2 ||
      std::from_chars(digits.begin(), digits.end(), byte, 16).ptr != digits.end()) {
    throw std::runtime_error("Invalid escaped string for dbus_unescape_as_identifier");
  }
  return static_cast<char>(byte);
}

}  // namespace

std::string dbus_escape_as_identifier(const std::string& text) {
  if (text.empty()) return empty_label;
  std::string label;
  for (const char c : text) {
    if (is_letter(c) || (is_digit(c) && !label.empty())) {
      label += c;
    } else {
      label += strprintf("_%02x", static_cast<std::uint8_t>(c));
    }
  }
  return label;
}

std::string dbus_unescape_as_identifier(const std::string& label) {
  if (label == empty_label) return "";
  std::string text;
  for (std::size_t at = 0; at < label.size(); ++at) {
    if (label[at] == '_') {
      text += read_escaped_byte(std::string_view(label).substr(at + 1, 2));
      at += 2;
    } else {
      text += label[at];
    }
  }
  return text;
}
