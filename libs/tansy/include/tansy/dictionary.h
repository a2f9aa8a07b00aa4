#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tansy {

/// Something that a dictionary can hold by reference.
class Object {
 public:
  virtual ~Object() = default;
  virtual std::string to_string() const = 0;
};

/// The typed value of a dictionary entry.
class Thunk {
 public:
  using Value = std::variant<std::monostate, bool, std::int32_t, std::uint32_t, std::int64_t,
                             std::uint64_t, float, double, std::string, std::shared_ptr<Object>>;

  Thunk() = default;
  Thunk(std::string_view text) : value_(std::string(text)) {}
  template <typename T>
  requires std::is_constructible_v<Value, T> Thunk(T value) : value_(std::move(value)) {}

  bool empty() const { return std::holds_alternative<std::monostate>(value_); }
  const Value& value() const { return value_; }

  /// The value when it has exactly that type, else null.
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  /// The fallback when it is empty.
  std::string to_string(std::string_view fallback = "") const;

 private:
  Value value_;
};

/// Typed values under keys in byte-wise order. It has no lock of its own.
class Dictionary {
 public:
  bool has(std::string_view key) const { return entries_.contains(key); }
  bool empty() const { return entries_.empty(); }
  std::vector<std::string> keys() const;

  /// Empty when the key is absent.
  Thunk get(std::string_view key) const;

  /// Any value as text.
  std::string get(std::string_view key, std::string_view fallback) const;

  /// Any value as a number: a text by the number it begins with, a fraction truncated. What does
  /// not convert or fit gives the fallback; an Object throws std::runtime_error "not a numeric
  /// type".
  std::int32_t get(std::string_view key, std::int32_t fallback) const;
  std::int64_t get(std::string_view key, std::int64_t fallback) const;

  bool get_bool(std::string_view key, bool fallback) const;

  /// Returns true when the key is new, false when a value was replaced.
  bool set(std::string_view key, Thunk value);
  void erase(std::string_view key);
  void clear() { entries_.clear(); }

  /// A copy of all entries, of those whose key matches a wildcard pattern, of those whose key
  /// passes a test. Objects are shared.
  std::shared_ptr<Dictionary> clone() const;
  std::shared_ptr<Dictionary> clone(std::string_view pattern) const;
  std::shared_ptr<Dictionary> clone(const std::function<bool(std::string_view)>& keep) const;

 private:
  std::map<std::string, Thunk, std::less<>> entries_;
};

std::shared_ptr<Dictionary> make_dictionary();

}  // namespace tansy
