#include "ops/configured_names.h"

#include <algorithm>

namespace pv5controller {
namespace {

// A PV3 driver cannot be asked what it shows.
void copy_frame_selections(nusa::Display& found, const nusa::Display& configured) {
  for (int i = 0; i < std::min(found.children_size(), configured.children_size()); ++i) {
    if (found.children(i).module().assyaddr() == configured.children(i).module().assyaddr()) {
      found.mutable_frameselect()->MergeFrom(configured.frameselect());
    }
  }
}

void copy_displays(NodeList& found, const NodeList& configured, bool pv3) {
  for (int i = 0; i < std::min(found.size(), configured.size()); ++i) {
    nusa::Display& display = *found[i].mutable_display();
    display.set_name(configured[i].display().name());
    if (pv3) copy_frame_selections(display, configured[i].display());
  }
}

void copy_client(nusa::Client& found, const nusa::Server& configured) {
  for (const auto& child : configured.children()) {
    const nusa::Client& client = child.client();
    if (client.uuid() != found.uuid()) continue;
    if (found.name().empty()) found.set_name(client.name());
    copy_displays(*found.mutable_children(), client.children(), configured.pv3());
  }
}

void copy_server(nusa::Server& found, const nusa::Server& configured) {
  if (found.name().empty()) found.set_name(configured.name());
  for (auto& child : *found.mutable_children()) copy_client(*child.mutable_client(), configured);
}

void copy_direct(nusa::Direct& found, const nusa::Direct& configured) {
  found.set_name(configured.name());
  copy_displays(*found.mutable_children(), configured.children(), configured.pv3());
}

}  // namespace

void copy_configured_names(nusa::ChildTypes& found, const NodeList& configured) {
  for (const auto& entry : configured) {
    if (entry.types_case() != found.types_case() || *port_of(entry) != *port_of(found)) continue;
    if (found.has_server()) {
      copy_server(*found.mutable_server(), entry.server());
    } else {
      copy_direct(*found.mutable_direct(), entry.direct());
    }
  }
}

}  // namespace pv5controller
