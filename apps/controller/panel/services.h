#pragma once

#include <memory>

namespace nusa {
class ErrorReporter;
class NetworkStatus;
}  // namespace nusa

namespace pylon {
class Publisher;
}

namespace panel {

/// What the application lends to the front panel, and through it to the routes and the button.
struct Services {
  std::shared_ptr<nusa::ErrorReporter> error_reporter;
  std::shared_ptr<pylon::Publisher> publisher;
  std::shared_ptr<nusa::NetworkStatus> network_status;
};

/// For any thread. All three are null until the front panel has started.
[[nodiscard]] Services services();
void store_services(Services services);

/// Drops them here and in the devices, which outlive the messaging subsystem. Call it before `main`
/// returns, once no other thread uses the devices.
void release_services();

}  // namespace panel
