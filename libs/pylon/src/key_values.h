#pragma once

#include <pylon/message.pb.h>

#include <string_view>

// The headers, parameters and meta entries of a head: ordered lists in which a key may repeat.
namespace pylon::pylon_internal {

using KeyValues = google::protobuf::RepeatedPtrField<KeyValue>;

enum class KeyMatch { exact, any_case };

bool keys_match(std::string_view left, std::string_view right, KeyMatch match);

/// The first entry with the key; `list.end()` when there is none.
KeyValues::const_iterator find_entry(const KeyValues& list, std::string_view key, KeyMatch match);

/// The value of the first entry with the key, else the fallback.
std::string_view entry_value(const KeyValues& list, std::string_view key, KeyMatch match,
                             std::string_view fallback = {});

void append_entry(KeyValues& list, std::string_view key, std::string_view value);

/// Gives the first entry with the key a new value, or appends one.
void set_entry(KeyValues& list, std::string_view key, KeyMatch match, std::string_view value);

}  // namespace pylon::pylon_internal
