// How the failure of one node bears on the others.
#include <pv5controller/status/network_status.h>
#include <pv5controller/tree/sign_tree.h>

#include <algorithm>
#include <cstdint>

namespace nusa {

using namespace pv5controller;

std::vector<std::string> collect_descendant_uuids(const std::string& uuid,
                                                  const ModsConfigured& tree) {
  const auto has_uuid = [&](const ChildTypes* node) { return uuid_of(*node) == uuid; };
  std::vector<std::string> uuids;
  for (const ConstTreePlace& place : walk_tree(tree.modsconfigured())) {
    if (std::ranges::any_of(place.ancestors, has_uuid)) uuids.push_back(uuid_of(*place.node));
  }
  return uuids;
}

bool is_ancestor_in_comm_error(const std::string& uuid, const ModsConfigured& tree) {
  auto places = walk_tree(tree.modsconfigured());
  std::erase_if(places, [](const ConstTreePlace& place) { return place.ancestors.empty(); });
  const auto place = find_place(places, uuid);
  return place && std::ranges::any_of(place->ancestors, [](const ChildTypes* node) {
           return status_of(*node) == comm_error;
         });
}

bool display_exceeds_comm_error_threshold(int errors, int attempts) {
  constexpr int tolerated_percent = 20;
  return attempts > 0 && std::int64_t{errors} * 100 / attempts > tolerated_percent;
}

}  // namespace nusa
