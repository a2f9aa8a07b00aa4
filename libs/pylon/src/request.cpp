#include <pylon/formats.h>
#include <pylon/header_names.h>
#include <pylon/request.h>
#include <tansy/parse.h>

#include "key_values.h"

namespace pylon {

using pylon_internal::KeyMatch;

std::string Request::meta(std::string_view key) const {
  return std::string(pylon_internal::entry_value(head().meta(), key, KeyMatch::exact));
}

void Request::set_meta(std::string_view key, std::string_view value) {
  pylon_internal::set_entry(*mutable_head()->mutable_meta(), key, KeyMatch::exact, value);
}

std::optional<unsigned int> Request::chunk_number() const {
  if (!has_header(chunk_number_header)) return std::nullopt;
  unsigned int number = 0;
  if (!tansy::try_parse_prefix(header(chunk_number_header), &number)) {
    throw MessageException(BadRequest, "invalid chunk number");
  }
  return number;
}

std::vector<Format> Request::formats() const {
  std::vector<Format> result;
  if (!is(Unknown)) result.push_back(format());
  parse_accept(header(accept_header), result);
  parse_content_type(header(content_type_header), result);
  const bool is_write = message() && (message()->has_put() || message()->has_post());
  if (result.empty() && is_write) result.push_back(detect_format());
  return result;
}

}  // namespace pylon
