#pragma once

#include <pv5controller/tree/sign_tree.h>

#include <optional>
#include <string>

namespace nusa {

/// Sets one field of the first node with the request's UUID, among those that stand where their
/// kind belongs. Returns the reason when it changed nothing.
[[nodiscard]] std::optional<std::string> edit_node(pv5controller::NodeList& tree,
                                                   const ModifyChildTypeMsg& request);

}  // namespace nusa
