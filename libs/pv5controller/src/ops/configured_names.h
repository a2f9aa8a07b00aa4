#pragma once

#include <pv5controller/tree/sign_tree.h>

namespace pv5controller {

/// Gives a server or a direct that detection found what only the operator knows, from the
/// configured node of the same kind and port: names, and the frame selections of PV3 displays.
void copy_configured_names(nusa::ChildTypes& found, const NodeList& configured);

}  // namespace pv5controller
