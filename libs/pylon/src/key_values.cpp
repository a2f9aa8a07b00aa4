#include "key_values.h"

#include <tansy/text.h>

#include <algorithm>

namespace pylon::pylon_internal {

bool keys_match(std::string_view left, std::string_view right, KeyMatch match) {
  if (match == KeyMatch::exact) return left == right;
  return left.size() == right.size() && tansy::to_lower(left) == tansy::to_lower(right);
}

KeyValues::const_iterator find_entry(const KeyValues& list, std::string_view key, KeyMatch match) {
  return std::find_if(list.begin(), list.end(),
                      [&](const KeyValue& entry) { return keys_match(entry.key(), key, match); });
}

std::string_view entry_value(const KeyValues& list, std::string_view key, KeyMatch match,
                             std::string_view fallback) {
  const auto entry = find_entry(list, key, match);
  return entry == list.end() ? fallback : entry->value();
}

void append_entry(KeyValues& list, std::string_view key, std::string_view value) {
  auto* entry = list.Add();
  entry->set_key(std::string(key));
  entry->set_value(std::string(value));
}

void set_entry(KeyValues& list, std::string_view key, KeyMatch match, std::string_view value) {
  const auto entry = find_entry(list, key, match);
  if (entry == list.cend()) {
    append_entry(list, key, value);
  } else {
    list[static_cast<int>(entry - list.cbegin())].set_value(std::string(value));
  }
}

}  // namespace pylon::pylon_internal
