#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quorvintex::json_internal {

using Value = nlohmann::ordered_json;

/// The value's text, with U+FFFD for bytes that are not UTF-8.
inline std::string to_text(const Value& value, int indent) {
  return value.dump(indent, ' ', /*ensure_ascii=*/false, Value::error_handler_t::replace);
}

}  // namespace quorvintex::json_internal
