#pragma once

#include <pylon/routing.pb.h>
#include <tansy/cli/completion.h>

namespace tool {

/// Proposes the names of the services that have a socket under the run directory.
tansy::v2::Completer BindOptionCompleter();

/// Proposes the paths that take this method, as the service named after "--bind" lists them.
tansy::v2::Completer PathOptionCompleter(pylon::RoutingDetail::Method method);

}  // namespace tool
