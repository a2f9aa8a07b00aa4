#include <pv5controller/tree/sign_tree.h>

namespace pv5controller {
namespace {

using Node = nusa::ChildTypes;

// The mutable accessor of a kind that the node does not hold would turn the node into that kind,
// so every access goes through the const one and gets the constness of the node back.
template <typename From, typename Part>
auto& like(From& /*owner*/, const Part& part) {
  return const_cast<std::conditional_t<std::is_const_v<From>, const Part&, Part&>>(part);
}

/// Calls the visitor with the message that the node holds, if it is one of the five tree kinds.
template <typename AnyNode, typename Visitor>
void visit(AnyNode& node, Visitor visitor) {
  if (node.has_server()) visitor(like(node, node.server()));
  if (node.has_client()) visitor(like(node, node.client()));
  if (node.has_direct()) visitor(like(node, node.direct()));
  if (node.has_display()) visitor(like(node, node.display()));
  if (node.has_module()) visitor(like(node, node.module()));
}

bool belongs_under(const Node* parent, const Node& node) {
  if (parent == nullptr) return node.has_server() || node.has_direct();
  if (parent->has_server()) return node.has_client();
  return parent->has_display() ? node.has_module() : node.has_display();
}

template <typename AnyNode>
BasicTreePlace<AnyNode> place_under(BasicTreePlace<AnyNode> place, AnyNode& node, int position) {
  if (place.node != nullptr) place.ancestors.push_back(place.node);
  place.node = &node;
  place.position = position;
  if (node.has_server()) place.server = &like(node, node.server());
  if (node.has_direct()) place.direct = &like(node, node.direct());
  if (node.has_display()) place.display = &like(node, node.display());
  if (node.has_module()) place.module = &like(node, node.module());
  if (node.has_client()) {
    place.client = &like(node, node.client());
    place.network_index = position;
  }
  return place;
}

template <typename List, typename Place>
void collect(List& nodes, const Place& parent, Reach reach, std::vector<Place>& places) {
  for (int position = 0; position < nodes.size(); ++position) {
    auto& node = nodes[position];
    if (reach == Reach::regular && !belongs_under(parent.node, node)) continue;
    const Place place = place_under(parent, node, position);
    places.push_back(place);
    collect(like(node, children_of(node)), place, reach, places);
  }
}

template <typename Display>
auto collect_modules(Display& display) {
  std::vector<decltype(&like(display, nusa::Module::default_instance()))> modules;
  for (const Node& child : display.children()) {
    if (child.has_module()) modules.push_back(&like(display, child.module()));
  }
  return modules;
}

}  // namespace

std::vector<TreePlace> walk_tree(NodeList& tree, Reach reach) {
  std::vector<TreePlace> places;
  collect(tree, TreePlace{}, reach, places);
  return places;
}

std::vector<ConstTreePlace> walk_tree(const NodeList& tree, Reach reach) {
  std::vector<ConstTreePlace> places;
  collect(tree, ConstTreePlace{}, reach, places);
  return places;
}

const std::string& uuid_of(const Node& node) {
  const std::string* uuid = &nusa::Module::default_instance().uuid();
  visit(node, [&](const auto& held) { uuid = &held.uuid(); });
  return *uuid;
}

nusa::StatusCodes status_of(const Node& node) {
  nusa::StatusCodes status = nusa::unused;
  visit(node, [&](const auto& held) { status = held.status(); });
  return status;
}

void set_status_of(Node& node, nusa::StatusCodes status) {
  visit(node, [&](auto& held) { held.set_status(status); });
}

const NodeList& children_of(const Node& node) {
  if (node.has_server()) return node.server().children();
  if (node.has_client()) return node.client().children();
  if (node.has_direct()) return node.direct().children();
  return node.display().children();  // of any other kind, those of the empty default display
}

const std::string* port_of(const Node& node) {
  if (node.has_server()) return &node.server().port();
  return node.has_direct() ? &node.direct().port() : nullptr;
}

bool leads_to_pv3(const Node& node) { return node.server().pv3() || node.direct().pv3(); }

std::vector<nusa::Module*> modules_of(nusa::Display& display) { return collect_modules(display); }

std::vector<const nusa::Module*> modules_of(const nusa::Display& display) {
  return collect_modules(display);
}

DisplayMeta get_display_by_uuid(nusa::ModsConfigured* tree, std::string_view uuid) {
  if (tree == nullptr) return {};
  const auto place = find_place(displays_in(*tree->mutable_modsconfigured()), uuid);
  if (!place) return {};
  return {place->display, place->direct, place->server, place->client, place->network_index};
}

}  // namespace pv5controller
