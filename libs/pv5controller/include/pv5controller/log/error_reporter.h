#pragma once

#include <schema/Nusa.pb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nusa {

enum class ErrorCode {
  reserved0 = 0,
  Petravo5ControllerNotRunning = 1,
  WifiConnectError = 2,
  NoNetworksAvailable = 3,
  DHCPLeaseError = 4,
  NodeServerError = 5,
  PriceUpdateError = 6,
  PeriodicPingError = 7,
  DisplayCommError = 8,
  DisplayNoComm = 9,
  ModStatusError = 10,
  ModFirmwareMismatchError = 11,
  SystemAuditFailure = 12,
  NetworkMismatch = 13,
  size = 14,
};

/// The enumerator's name, or "(ErrorCode not mapped)".
[[nodiscard]] std::string to_string(const ErrorCode& code);

struct ErrorInfo {
  ErrorCode code = ErrorCode::reserved0;
  std::int32_t priority = -1;  ///< Larger is more urgent; -1 for a code without a rank.
};

/// The errors and application states that are active now. Any thread may call it.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;

  /// Logs the error unless it was active already.
  virtual void set_error(const ErrorCode& code) = 0;
  /// True, after a log line, when the error was active.
  virtual bool clear_error(const ErrorCode& code) = 0;
  virtual void clear_all_errors() = 0;

  /// The most urgent error comes first.
  [[nodiscard]] virtual std::vector<ErrorInfo> get_errors_prioritized_order() const = 0;
  [[nodiscard]] virtual std::optional<ErrorCode> get_highest_priority_error_code() const = 0;

  virtual void set_state(const AppState& state) = 0;
  /// True when the state was set.
  virtual bool clear_state(const AppState& state) = 0;
  virtual void clear_all_state() = 0;

  /// While no state is set the application counts as Ready, which `get_all_states` does not list.
  [[nodiscard]] virtual bool get_state(const AppState& state) = 0;
  /// In ascending order.
  [[nodiscard]] virtual AppStates get_all_states() = 0;
};

[[nodiscard]] std::shared_ptr<ErrorReporter> make_error_reporter();

}  // namespace nusa
