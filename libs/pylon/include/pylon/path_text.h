#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tansy {
class Dictionary;
}

// A path text is what a caller writes to address a request: path[@pid,pid...][?key=value&...].
namespace pylon::pylon_internal {

/// The topic on which a path is published: its first segment, so "/event" for "/event/posData".
std::string to_topic(std::string_view path);

/// Takes a path text apart. The path gets a leading slash; query values stay URI-encoded. A text
/// of more than three parts is logged and leaves all three outputs empty.
void parse_recipient(std::string_view text, std::string* recipient, std::string* path,
                     const std::shared_ptr<tansy::Dictionary>& query);

/// Adds key=value to the path's query unless the key is there already. Returns the value in force
/// and whether it was added.
std::pair<std::string, bool> insert_query(std::string& path, std::string_view key,
                                          std::string_view value);

}  // namespace pylon::pylon_internal
