// The walks over a sign tree: servers hold clients, clients and directs hold displays, and displays
// hold modules. What they return points into the tree and lasts until its structure changes.
#pragma once

#include <schema/Network.pb.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pv5controller {

/// The top level of a tree, or the children of one node.
using NodeList = google::protobuf::RepeatedPtrField<nusa::ChildTypes>;

/// A node and the way to it.
template <typename Node>
struct BasicTreePlace {
  template <typename Kind>
  using Pointer = std::conditional_t<std::is_const_v<Node>, const Kind*, Kind*>;

  Node* node = nullptr;
  std::vector<Node*> ancestors;  ///< The top-level one first.
  int position = 0;              ///< Among all the children of its parent.

  /// The node itself or its nearest ancestor of each kind; null when there is none.
  Pointer<nusa::Server> server = nullptr;
  Pointer<nusa::Client> client = nullptr;
  Pointer<nusa::Direct> direct = nullptr;
  Pointer<nusa::Display> display = nullptr;
  Pointer<nusa::Module> module = nullptr;

  int network_index = -1;  ///< The position of `client`; -1 without one.
};

using TreePlace = BasicTreePlace<nusa::ChildTypes>;
using ConstTreePlace = BasicTreePlace<const nusa::ChildTypes>;

enum class Reach {
  regular,     ///< Passes over a node that is not where its kind belongs, and all below it.
  every_node,  ///< Whatever the shape of the tree.
};

/// The nodes of a whole tree, depth first, each before its children.
[[nodiscard]] std::vector<TreePlace> walk_tree(NodeList& tree, Reach reach = Reach::regular);
[[nodiscard]] std::vector<ConstTreePlace> walk_tree(const NodeList& tree,
                                                    Reach reach = Reach::regular);

/// The empty text for a node of a kind that has no UUID.
[[nodiscard]] const std::string& uuid_of(const nusa::ChildTypes& node);

/// `unused` for a node of a kind that has no status, which `set_status_of` leaves alone.
[[nodiscard]] nusa::StatusCodes status_of(const nusa::ChildTypes& node);
void set_status_of(nusa::ChildTypes& node, nusa::StatusCodes status);

/// An empty list for a node of a kind that has no children.
[[nodiscard]] const NodeList& children_of(const nusa::ChildTypes& node);

/// The designation of a server's or a direct's port; null for any other node.
[[nodiscard]] const std::string* port_of(const nusa::ChildTypes& node);

/// True for a server or a direct that leads to equipment of the earlier generation.
[[nodiscard]] bool leads_to_pv3(const nusa::ChildTypes& node);

/// The children of a display that are modules.
[[nodiscard]] std::vector<nusa::Module*> modules_of(nusa::Display& display);
[[nodiscard]] std::vector<const nusa::Module*> modules_of(const nusa::Display& display);

/// The places of `walk_tree` that hold a display.
template <typename Tree>
[[nodiscard]] auto displays_in(Tree& tree, Reach reach = Reach::regular) {
  auto places = walk_tree(tree, reach);
  std::erase_if(places, [](const auto& place) { return !place.node->has_display(); });
  return places;
}

/// The places of `walk_tree` that hold a module.
template <typename Tree>
[[nodiscard]] auto modules_in(Tree& tree, Reach reach = Reach::regular) {
  auto places = walk_tree(tree, reach);
  std::erase_if(places, [](const auto& place) { return !place.node->has_module(); });
  return places;
}

/// The first of the places whose node has the UUID: `find_place(displays_in(tree), uuid)`.
template <typename Place>
[[nodiscard]] std::optional<Place> find_place(const std::vector<Place>& places,
                                              std::string_view uuid) {
  for (const Place& place : places) {
    if (uuid_of(*place.node) == uuid) return place;
  }
  return std::nullopt;
}

/// A display of the configured tree with the nodes above it.
struct DisplayMeta {
  DisplayMeta() = default;
  DisplayMeta(nusa::Display* display, nusa::Direct* direct, nusa::Server* server,
              nusa::Client* client, int network_index)
      : display(display),
        network_index(network_index),
        server(server),
        client(client),
        direct(direct) {}

  nusa::Display* display = nullptr;
  int network_index = -1;  ///< The client's position under its server; -1 on a wired port.
  nusa::Server* server = nullptr;
  nusa::Client* client = nullptr;
  nusa::Direct* direct = nullptr;
};

/// The first display with the UUID. Every pointer is null when there is none.
[[nodiscard]] DisplayMeta get_display_by_uuid(nusa::ModsConfigured* tree, std::string_view uuid);

}  // namespace pv5controller
