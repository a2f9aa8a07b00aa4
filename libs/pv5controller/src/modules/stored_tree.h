#pragma once

#include <pv5controller/tree/sign_tree.h>

#include <optional>

namespace pv5controller {

/// The top-level nodes of the configured or of the pending tree; none when it cannot be read.
[[nodiscard]] std::optional<NodeList> read_stored_tree(bool pending);

/// The node at a position; null when the list has none there.
[[nodiscard]] inline const nusa::ChildTypes* node_at(const NodeList& nodes, int position) {
  return position >= 0 && position < nodes.size() ? &nodes[position] : nullptr;
}

/// The direct at a position of the top level, or the given client of the server there; else null.
[[nodiscard]] nusa::ChildTypes* network_node(NodeList& tree, int entry_index, int client_index);

/// The children of what `network_node` has found.
[[nodiscard]] NodeList& displays_under(nusa::ChildTypes& network_node);

/// The display's first child when that is a module, else null.
[[nodiscard]] inline const nusa::Module* leading_module(const nusa::Display& display) {
  const auto* child = node_at(display.children(), 0);
  return child && child->has_module() ? &child->module() : nullptr;
}

}  // namespace pv5controller
