#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvintex {

/// Text that is not JSON, or a pointer that cannot be followed.
class JsonException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The indent that puts a whole document on one line.
inline constexpr int compact_json = -1;

/// A parsed document whose members keep their order. Values are named by RFC 6901 pointers, such
/// as "/due"; a malformed pointer throws JsonException.
class JsonDocument {
 public:
  virtual ~JsonDocument() = default;

  [[nodiscard]] virtual bool is_object() const = 0;

  /// The getters give `fallback` when the value is missing or of another type.
  [[nodiscard]] virtual std::string get_string(const std::string& pointer,
                                               const std::string& fallback) const = 0;
  [[nodiscard]] virtual bool get_bool(const std::string& pointer, bool fallback) const = 0;

  /// The setters add what is missing on the way to the value. They throw JsonException when
  /// something that cannot have such a member is in the way.
  virtual void set_bool(const std::string& pointer, bool value) = 0;
  virtual void set_int64(const std::string& pointer, std::int64_t value) = 0;

  [[nodiscard]] virtual std::string to_string(int indent) const = 0;
};

class JsonParser {
 public:
  virtual ~JsonParser() = default;

  /// Never null. Throws JsonException unless the whole text is one JSON value, and for one that is
  /// nested hundreds of levels deep.
  [[nodiscard]] virtual std::shared_ptr<JsonDocument> parse(std::string_view text) const = 0;
};

[[nodiscard]] std::shared_ptr<JsonParser> make_json_parser();

/// Lays the text out with `indent` spaces a level. Text that is not JSON, or is nested hundreds of
/// levels deep, comes back unchanged.
[[nodiscard]] std::string make_json_pretty(const std::string& text, int indent);

}  // namespace quorvintex
