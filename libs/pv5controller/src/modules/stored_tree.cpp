#include "modules/stored_tree.h"

#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>

namespace pv5controller {

std::optional<NodeList> read_stored_tree(bool pending) {
  if (pending) {
    auto tree =
        try_pull_from_nonvol<nusa::PendingModConfiguration>(resource_path::pending_configuration);
    if (tree) return std::move(*tree->mutable_pendingmodconfiguration());
  } else {
    auto tree = try_pull_from_nonvol<nusa::ModsConfigured>(resource_path::mods_configured);
    if (tree) return std::move(*tree->mutable_modsconfigured());
  }
  return std::nullopt;
}

nusa::ChildTypes* network_node(NodeList& tree, int entry_index, int client_index) {
  if (!node_at(tree, entry_index)) return nullptr;
  auto& entry = tree[entry_index];
  if (entry.has_direct()) return &entry;
  const auto* client = node_at(entry.server().children(), client_index);
  return client && client->has_client() ? entry.mutable_server()->mutable_children(client_index)
                                        : nullptr;
}

NodeList& displays_under(nusa::ChildTypes& network_node) {
  return network_node.has_direct() ? *network_node.mutable_direct()->mutable_children()
                                   : *network_node.mutable_client()->mutable_children();
}

}  // namespace pv5controller
