#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <json/document.h>

namespace quorvintex {

/// Builds a document from its first member to its last. A call that does not fit where the
/// document stands, such as a member outside an object, throws JsonException.
class JsonWriter {
 public:
  virtual ~JsonWriter() = default;

  /// Opens the root object, or the next element of the open array.
  virtual void start_object() = 0;
  virtual void end_object() = 0;

  /// Opens an array as a member of the open object.
  virtual void start_array(const std::string& name) = 0;
  virtual void end_array() = 0;

  /// Adds a member to the open object. A number that is not finite is written as null, and bytes
  /// that are not UTF-8 as U+FFFD.
  virtual void write(const std::string& name, std::int32_t value) = 0;
  virtual void write(const std::string& name, std::uint32_t value) = 0;
  virtual void write(const std::string& name, std::int64_t value) = 0;
  virtual void write(const std::string& name, std::uint64_t value) = 0;
  virtual void write(const std::string& name, float value) = 0;
  virtual void write(const std::string& name, double value) = 0;
  virtual void write(const std::string& name, std::string_view value) = 0;

  /// The text of what has been written so far.
  [[nodiscard]] virtual std::string str() const = 0;
};

/// A writer whose text has `indent` spaces a level, or is one line for `compact_json`.
[[nodiscard]] std::shared_ptr<JsonWriter> make_json_writer(int indent);

}  // namespace quorvintex
