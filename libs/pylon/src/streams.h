#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

// Reads that tell a failing stream from one that has ended: they give nothing for a failure, so
// that a document cut short is never taken for a whole one.
namespace pylon::pylon_internal {

/// The next `size` bytes; fewer, or none, at the end of the stream.
std::optional<std::string> read_up_to(std::istream& in, std::size_t size);

/// The rest of the stream.
std::optional<std::string> read_to_end(std::istream& in);

}  // namespace pylon::pylon_internal
