#pragma once

#include <pylon/types.h>
#include <tansy/duration.h>

#include <memory>
#include <optional>
#include <string>

namespace pylon {

/// How long a client waits for one reply: 4 seconds.
tansy::Duration default_timeout();

/// How often a client asks again after a time-out.
constexpr unsigned int default_retries() { return 2; }

/// How long a server keeps an idle upload, unless the setting "session_ttl" says otherwise.
tansy::Duration default_session_ttl();

/// The setting "session_ttl", if there is one; the default when its text is no duration.
std::optional<tansy::Duration> session_ttl_in(
    const std::shared_ptr<const tansy::Dictionary>& settings);

/// The setting that names the relay's request endpoint.
std::string relay_url();
/// The setting that names the endpoint where the relay publishes, so where subscribers connect.
std::string relay_pub();
/// The setting that names the endpoint where the relay subscribes, so where publishers connect.
std::string relay_sub();

/// The endpoints that those three settings name. Each throws `Exception` when its setting is
/// missing or is no URI.
Endpoint relay_zmq_sock(const std::shared_ptr<const tansy::Dictionary>& settings);
Endpoint relay_pub_sock(const std::shared_ptr<const tansy::Dictionary>& settings);
Endpoint relay_sub_sock(const std::shared_ptr<const tansy::Dictionary>& settings);

}  // namespace pylon
