#include "ops/guarded.h"

#include <pv5controller/log/port_log.h>
#include <tansy/text.h>

namespace pv5controller {

bool guarded(std::string_view name, const std::function<bool()>& body, const comm_option* port) {
  std::string cause = "unknown exception";
  try {
    return body();
  } catch (const std::exception& error) {
    cause = error.what();
  } catch (...) {
  }
  const auto text = tansy::cat(name, " failed: ", cause);
  if (port != nullptr) {
    nusa::pv5_log(tansy::TraceLevel::error, text, *port);
  } else {
    nusa::log_error(text);
  }
  return false;
}

}  // namespace pv5controller
