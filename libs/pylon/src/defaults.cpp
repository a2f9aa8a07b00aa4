#include <pylon/defaults.h>
#include <pylon/exceptions.h>
#include <tansy/dictionary.h>
#include <tansy/log.h>
#include <tansy/uri.h>

namespace pylon {
namespace {

Endpoint endpoint_in(const std::shared_ptr<const tansy::Dictionary>& settings,
                     const std::string& key) {
  if (!settings || !settings->has(key))
    throw Exception(tansy::trace_error(tansy::here(), "settings missing ", key));
  const auto text = settings->get(key, "");
  auto endpoint = tansy::make_uri(text);
  if (!endpoint)
    throw Exception(tansy::trace_error(tansy::here(), "setting ", key, " is no uri: ", text));
  return endpoint;
}

}  // namespace

tansy::Duration default_timeout() { return tansy::Seconds(4); }

tansy::Duration default_session_ttl() { return tansy::Minutes(15); }

std::optional<tansy::Duration> session_ttl_in(
    const std::shared_ptr<const tansy::Dictionary>& settings) {
  constexpr std::string_view key = "session_ttl";
  if (!settings || !settings->has(key)) return std::nullopt;
  return tansy::Duration::from(settings->get(key, ""), default_session_ttl());
}

std::string relay_url() { return "relay_url"; }

std::string relay_pub() { return "relay_pub"; }

std::string relay_sub() { return "relay_sub"; }

Endpoint relay_zmq_sock(const std::shared_ptr<const tansy::Dictionary>& settings) {
  return endpoint_in(settings, relay_url());
}

Endpoint relay_pub_sock(const std::shared_ptr<const tansy::Dictionary>& settings) {
  return endpoint_in(settings, relay_pub());
}

Endpoint relay_sub_sock(const std::shared_ptr<const tansy::Dictionary>& settings) {
  return endpoint_in(settings, relay_sub());
}

}  // namespace pylon
