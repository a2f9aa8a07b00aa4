#include <tansy/dictionary.h>
#include <tansy/parse.h>
#include <tansy/text.h>

#include <optional>
#include <stdexcept>
#include <utility>

namespace tansy {
namespace {

struct ToText {
  std::string_view fallback;

  std::string operator()(std::monostate) const { return std::string(fallback); }
  std::string operator()(const std::shared_ptr<Object>& object) const {
    return object ? object->to_string() : std::string(fallback);
  }
  std::string operator()(const auto& value) const { return to_string(value); }
};

struct ToInteger {
  using Result = std::optional<std::int64_t>;

  Result operator()(std::monostate) const { return {}; }
  Result operator()(bool value) const { return value; }
  Result operator()(std::integral auto value) const {
    return std::in_range<std::int64_t>(value) ? Result(value) : std::nullopt;
  }
  Result operator()(std::floating_point auto value) const {
    return std::abs(value) < 0x1p63 ? Result(static_cast<std::int64_t>(value)) : std::nullopt;
  }
  Result operator()(const std::string& text) const {
    std::int64_t value = 0;
    return try_parse_prefix(text, &value) ? Result(value) : std::nullopt;
  }
  Result operator()(const std::shared_ptr<Object>&) const {
    throw std::runtime_error("not a numeric type");
  }
};

}  // namespace

std::string Thunk::to_string(std::string_view fallback) const {
  return std::visit(ToText{fallback}, value_);
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> keys;
  for (const auto& entry : entries_) keys.push_back(entry.first);
  return keys;
}

Thunk Dictionary::get(std::string_view key) const {
  const auto entry = entries_.find(key);
  return entry == entries_.end() ? Thunk() : entry->second;
}

std::string Dictionary::get(std::string_view key, std::string_view fallback) const {
  return get(key).to_string(fallback);
}

std::int32_t Dictionary::get(std::string_view key, std::int32_t fallback) const {
  const auto value = get(key, std::int64_t{fallback});
  return std::in_range<std::int32_t>(value) ? static_cast<std::int32_t>(value) : fallback;
}

std::int64_t Dictionary::get(std::string_view key, std::int64_t fallback) const {
  return std::visit(ToInteger{}, get(key).value()).value_or(fallback);
}

bool Dictionary::get_bool(std::string_view key, bool fallback) const {
  return try_parse_or(get(key, ""), fallback);
}

bool Dictionary::set(std::string_view key, Thunk value) {
  return entries_.insert_or_assign(std::string(key), std::move(value)).second;
}

void Dictionary::erase(std::string_view key) { entries_.erase(std::string(key)); }

std::shared_ptr<Dictionary> Dictionary::clone() const {
  return std::make_shared<Dictionary>(*this);
}

std::shared_ptr<Dictionary> Dictionary::clone(std::string_view pattern) const {
  return clone([&](std::string_view key) { return wildcard_match(key, pattern); });
}

std::shared_ptr<Dictionary> Dictionary::clone(
    const std::function<bool(std::string_view)>& keep) const {
  auto copy = make_dictionary();
  for (const auto& entry : entries_) {
    if (keep(entry.first)) copy->entries_.insert(entry);
  }
  return copy;
}

std::shared_ptr<Dictionary> make_dictionary() { return std::make_shared<Dictionary>(); }

}  // namespace tansy
