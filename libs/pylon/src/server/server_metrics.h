#pragma once

#include <pylon/provider_registration.h>
#include <tansy/provider.h>

#include <memory>
#include <string>

namespace pylon::pylon_internal {

/// A server's log and metrics provider, with its counters.
struct ServerMetrics {
  ServerMetrics(int server_number, bool takes_requests)
      : registration("zmq.server", std::to_string(server_number)),
        rx(takes_requests ? registration.add_counter("rx") : nullptr),
        tx(takes_requests ? registration.add_counter("tx") : nullptr) {}

  const ProviderRegistration registration;
  const std::shared_ptr<tansy::Provider> provider = registration.get();
  const std::shared_ptr<tansy::Counter> err = registration.add_error_counter("err");
  const std::shared_ptr<tansy::Counter> sub = registration.add_counter("sub");
  const std::shared_ptr<tansy::Counter> dropped = provider->add_warning_counter("dropped");
  const std::shared_ptr<tansy::Counter> rx;
  const std::shared_ptr<tansy::Counter> tx;
};

}  // namespace pylon::pylon_internal
