#pragma once

#include <google/protobuf/message.h>
#include <pylon/exceptions.h>

#include <string>

namespace pylon::pylon_internal {

/// One line for each difference, or "added: " or "deleted: " and the only value that is not null.
/// Empty when nothing differs.
std::string describe_changes(const google::protobuf::Message* old_value,
                             const google::protobuf::Message* new_value);

/// A parse failure without the parser's own words, which quote the input.
SerdesException without_input(const SerdesException& failure);

}  // namespace pylon::pylon_internal
