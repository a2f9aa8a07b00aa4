#include <json/writer.h>

#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "value.h"

namespace quorvintex {
namespace {

using json_internal::to_text;
using json_internal::Value;
using Kind = Value::value_t;

/// The double with the float's shortest digits. A plain cast would print 0.1f as 0.100000001...
double widen(float value) {
  std::array<char, 32> digits{};
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  double wide = value;
  std::from_chars(digits.data(), end, wide);
  return wide;
}

class JsonWriterImpl final : public JsonWriter {
 public:
  explicit JsonWriterImpl(int indent) : indent_(indent) {}

  void start_object() override {
    if (root_.is_null()) {
      root_ = Value::object();
      open_.push_back(&root_);
    } else {
      open_.push_back(&innermost(Kind::array).emplace_back(Value::object()));
    }
  }

  void start_array(const std::string& name) override {
    open_.push_back(&add(name, Value::array()));
  }

  void end_object() override { close(Kind::object); }
  void end_array() override { close(Kind::array); }

  void write(const std::string& name, std::int32_t value) override { add(name, value); }
  void write(const std::string& name, std::uint32_t value) override { add(name, value); }
  void write(const std::string& name, std::int64_t value) override { add(name, value); }
  void write(const std::string& name, std::uint64_t value) override { add(name, value); }
  void write(const std::string& name, float value) override { add(name, widen(value)); }
  void write(const std::string& name, double value) override { add(name, value); }
  void write(const std::string& name, std::string_view value) override { add(name, value); }

  std::string str() const override { return to_text(root_, indent_); }

 private:
  Value& innermost(Kind kind) {
    if (open_.empty() || open_.back()->type() != kind) {
      throw JsonException(std::string("json writer; no open ") + Value(kind).type_name());
    }
    return *open_.back();
  }

  Value& add(const std::string& name, Value value) {
    return innermost(Kind::object)[name] = std::move(value);
  }

  void close(Kind kind) {
    innermost(kind);
    open_.pop_back();
  }

  const int indent_;
  Value root_;
  // Only the innermost container ever grows, so the outer ones stay where these point.
  std::vector<Value*> open_;
};

}  // namespace

std::shared_ptr<JsonWriter> make_json_writer(int indent) {
  return std::make_shared<JsonWriterImpl>(indent);
}

}  // namespace quorvintex
