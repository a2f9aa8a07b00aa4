#include <pv5controller/util/firmware_version.h>
#include <tansy/files.h>

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace pv5controller {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr char not_found[] = "NOT FOUND";
constexpr char invalid[] = "INVALID";

// Both kinds of file are Intel HEX: ':', a length, an address, a type, then the data.
constexpr std::size_t address_column = 3;
constexpr std::size_t data_column = 9;

constexpr std::string_view version_record = ":4029C0";
constexpr std::string_view record_after_version = ":402A00";
constexpr std::string_view version_marker = "36C7";

constexpr std::string_view font_header = "{196243,";
constexpr std::string_view font_address = "0000";
constexpr std::string_view font_signature = "466E7473";  // "Fnts"
constexpr std::size_t font_header_limit = 100;

/// Throws `std::out_of_range` when the text ends before the field does.
std::string_view field(std::string_view text, std::size_t start, std::size_t size) {
  if (start + size > text.size()) throw std::out_of_range("the file is cut short");
  return text.substr(start, size);
}

std::string module_version(std::string_view text) {
  const auto start = text.find(version_record);
  if (start == npos) return not_found;
  auto record = text.substr(start);
  record = record.substr(0, record.find(record_after_version));
  const auto marker = record.find(version_marker);
  if (marker == npos) return {};
  // The version is a 16-bit word, low byte first, of which three digits count.
  const auto word = field(record, marker + version_marker.size(), 4);
  return {word[3], word[0], word[1]};
}

std::string font_version(std::string_view text) {
  if (text.empty()) return not_found;
  auto record = text.find(":10");
  if (record > font_header_limit) record = text.find(":40");
  if (record == npos) return invalid;
  const bool is_font = field(text, record + address_column, font_address.size()) == font_address &&
                       field(text, record + data_column, font_signature.size()) == font_signature &&
                       text.starts_with(font_header);
  if (!is_font) return invalid;
  return std::string(field(text, record + data_column + font_signature.size(), 2));
}

}  // namespace

std::string get_firmware_version(const std::string& path, bool module_firmware) {
  try {
    // Reading a pipe or a device might never end.
    if (!std::filesystem::is_regular_file(path)) return not_found;
    const std::string content = tansy::slurp_file(path);
    const std::string_view text = content.c_str();  // up to the first NUL
    return module_firmware ? module_version(text) : font_version(text);
  } catch (const std::exception&) {
    return not_found;
  }
}

}  // namespace pv5controller
