#include <json/document.h>

#include <utility>

#include "value.h"

namespace quorvintex {
namespace {

using json_internal::to_text;
using json_internal::Value;

/// Runs `step`, so that callers only ever see our own exception type.
template <typename Step>
auto translating_errors(Step step) {
  try {
    return step();
  } catch (const Value::exception& error) {
    throw JsonException(error.what());
  }
}

class JsonDocumentImpl final : public JsonDocument {
 public:
  explicit JsonDocumentImpl(Value root) : root_(std::move(root)) {}

  bool is_object() const override { return root_.is_object(); }

  std::string get_string(const std::string& pointer, const std::string& fallback) const override {
    const Value* value = find(pointer);
    return value && value->is_string() ? value->get<std::string>() : fallback;
  }

  bool get_bool(const std::string& pointer, bool fallback) const override {
    const Value* value = find(pointer);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
  }

  void set_bool(const std::string& pointer, bool value) override { set(pointer, value); }
  void set_int64(const std::string& pointer, std::int64_t value) override { set(pointer, value); }

  std::string to_string(int indent) const override { return to_text(root_, indent); }

 private:
  const Value* find(const std::string& pointer) const {
    return translating_errors([&] {
      const Value::json_pointer place(pointer);
      return root_.contains(place) ? &root_.at(place) : nullptr;
    });
  }

  void set(const std::string& pointer, Value value) {
    translating_errors([&] { root_[Value::json_pointer(pointer)] = std::move(value); });
  }

  Value root_;
};

// Copying and printing a value recurse, so a peer could overflow the stack with brackets alone.
bool nests_too_deeply(std::string_view text) {
  constexpr int max_depth = 256;
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size() && depth <= max_depth; ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      in_string = !in_string;
    } else if (!in_string) {
      if (text[i] == '[' || text[i] == '{') ++depth;
      if (text[i] == ']' || text[i] == '}') --depth;
    }
  }
  return depth > max_depth;
}

class JsonParserImpl final : public JsonParser {
 public:
  std::shared_ptr<JsonDocument> parse(std::string_view text) const override {
    if (nests_too_deeply(text)) throw JsonException("json parser; nested too deeply");
    return translating_errors(
        [&] { return std::make_shared<JsonDocumentImpl>(Value::parse(text)); });
  }
};

}  // namespace

std::shared_ptr<JsonParser> make_json_parser() { return std::make_shared<JsonParserImpl>(); }

std::string make_json_pretty(const std::string& text, int indent) {
  if (nests_too_deeply(text)) return text;
  const Value value = Value::parse(text, nullptr, /*allow_exceptions=*/false);
  return value.is_discarded() ? text : to_text(value, indent);
}

}  // namespace quorvintex
