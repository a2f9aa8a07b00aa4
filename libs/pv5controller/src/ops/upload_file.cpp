#include "ops/upload_file.h"

#include <pv5controller/util/firmware_version.h>
#include <tansy/files.h>
#include <tansy/text.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

namespace pv5controller {
namespace {

constexpr std::size_t header_size = 44;
constexpr std::size_t package_number_padding = 10;
constexpr std::string_view fixed_header_bytes{"\x00\x01\x01\x00", 4};

}  // namespace

std::size_t UploadFile::longest_record() const {
  std::size_t longest = 0;
  for (const std::string& record : records) longest = std::max(longest, sent_length(record));
  return longest;
}

std::optional<int> UploadFile::revision() const {
  int number = 0;
  const char* end = version.data() + version.size();
  const auto result = std::from_chars(version.data(), end, number, kind.firmware ? 16 : 10);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return number;
}

std::optional<UploadFile> read_upload_file(const UploadKind& kind, const std::string& path) {
  if (std::error_code ignored; !std::filesystem::is_regular_file(path, ignored)) return {};
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return {};
  const std::string text = tansy::slurp(stream);
  return UploadFile{kind, text.size(), get_firmware_version(path, kind.firmware),
                    tansy::split(text, ":")};
}

std::size_t sent_length(const std::string& record) {
  return record.size() + (record.starts_with('{') ? 0 : 1);
}

std::string build_bootload_layer2_string(const UploadFile& file) {
  std::string header(1, static_cast<char>(file.kind.header_code));
  header.append(package_number_padding, '0');
  header += file.kind.package_number;
  header += fixed_header_bytes;
  for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>(file.size >> shift);
  header.resize(header_size);
  return header;
}

}  // namespace pv5controller
