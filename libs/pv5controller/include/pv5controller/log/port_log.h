// Log lines that say which port, and which radio client behind it, they are about.
#pragma once

#include <pv5controller/log/log.h>

#include <string>

namespace pv5controller {
class comm_option;
}

namespace nusa {

/// The network index that stands for the client which the port's radio is addressing.
constexpr int current_network = -1;

/// " - Client : " and the name of the client that a radio port is addressing; empty for a wired
/// port and when the client has no name.
[[nodiscard]] std::string get_client_string(const pv5controller::comm_option& port);

/// Logs "Port: name - Client : client - text". An index that is none of the port's networks counts
/// as `current_network`.
void pv5_log(tansy::TraceLevel level, const std::string& text, const char* file, int line,
             const pv5controller::comm_option& port, int network, LogDestination destination,
             const LogProvider& provider = nullptr);

/// Logs with the caller's own source position.
inline void pv5_log(tansy::TraceLevel level, const std::string& text,
                    const pv5controller::comm_option& port, int network = current_network,
                    LogDestination destination = LogDestination::all,
                    std::source_location where = std::source_location::current()) {
  pv5_log(level, text, where.file_name(), static_cast<int>(where.line()), port, network,
          destination);
}

}  // namespace nusa
