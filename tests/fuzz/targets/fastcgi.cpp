// The records of one FastCGI connection. An input is the size of each read, and the bytes.
#include <quvfcgi/fcgi_request_reader.h>

#include <optional>
#include <stdexcept>
#include <tuple>

#include "targets/target.h"

namespace fuzz {
namespace {

using namespace std::string_literals;
using Outcome = std::tuple<bool, FcgiRequestId, FcgiParameters, std::string>;

constexpr unsigned longest_read = 64;

/// Nothing after a protocol error.
std::optional<Outcome> read_in_pieces(std::string_view bytes, std::size_t size) try {
  FcgiRequestReader reader;
  for (std::size_t start = 0; start < bytes.size(); start += size) {
    reader.feed(bytes.substr(start, size));
  }
  require(reader.bytes_used() <= bytes.size(), "no more is used than has arrived");
  return Outcome{reader.complete(), reader.request_id(), reader.parameters(), reader.body()};
} catch (const std::runtime_error&) {
  return std::nullopt;
}

void run(std::string_view input) {
  const std::size_t size = take_choice(input, longest_read) + 1;
  require(read_in_pieces(input, size) == read_in_pieces(input, input.size()),
          "a request is the same however it is cut");
}

std::string record(FcgiRecordType type, const std::string& content) {
  constexpr std::uint8_t padding = 2;
  const FcgiRecordHeader header{type, {0, 1}, static_cast<std::uint16_t>(content.size()), padding};
  return header.encode() + content + std::string(padding, '\0');
}

Inputs seeds() {
  using enum FcgiRecordType;
  return {'\3' + record(begin_request, "\0\1\0\0\0\0\0\0"s) +
          record(params, "\16\3REQUEST_METHODPUT\14\200\0\0\2DOCUMENT_URI/a"s) +
          record(params, "") + record(input, "body") + record(input, "")};
}

}  // namespace

const Target fastcgi{run, seeds};

}  // namespace fuzz
