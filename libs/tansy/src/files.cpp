#include <tansy/files.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>

namespace tansy {
namespace {

template <typename Content>
Content read_up_to(std::istream& stream, std::size_t limit) {
  Content content;
  std::array<char, 4096> piece;
  while (stream && content.size() < limit) {
    stream.read(piece.data(), std::min(piece.size(), limit - content.size()));
    content.insert(content.end(), piece.data(), piece.data() + stream.gcount());
  }
  return content;
}

constexpr auto no_limit = std::numeric_limits<std::size_t>::max();

}  // namespace

std::string slurp(std::istream& stream) { return read_up_to<std::string>(stream, no_limit); }

std::string slurp(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::uint8_t> slurp_bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> slurp_bytes(std::istream& stream, std::size_t limit) {
  return read_up_to<std::vector<std::uint8_t>>(stream, limit);
}

template <typename Content>
Content slurp_file(const std::string& path, std::ios::openmode mode) {
  std::ifstream file(path, mode);
  return read_up_to<Content>(file, no_limit);
}

template std::string slurp_file(const std::string&, std::ios::openmode);
template std::vector<std::uint8_t> slurp_file(const std::string&, std::ios::openmode);

std::string filename_without_extension(std::string_view path) {
  const auto name = path.substr(path.find_last_of("/\\") + 1);
  return std::string(name.substr(0, name.rfind('.')));
}

}  // namespace tansy
