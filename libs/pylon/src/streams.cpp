#include "streams.h"

#include <istream>

namespace pylon::pylon_internal {

std::optional<std::string> read_up_to(std::istream& in, std::size_t size) {
  std::string data(size, '\0');
  in.read(data.data(), static_cast<std::streamsize>(size));
  if (in.bad() || (in.fail() && !in.eof())) return std::nullopt;
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

std::optional<std::string> read_to_end(std::istream& in) {
  constexpr std::size_t block_size = 64 * 1024;
  std::string data;
  do {
    const auto block = read_up_to(in, block_size);
    if (!block) return std::nullopt;
    data += *block;
  } while (!in.eof());
  return data;
}

}  // namespace pylon::pylon_internal
