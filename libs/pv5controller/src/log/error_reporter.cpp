#include <pv5controller/log/error_reporter.h>
#include <pv5controller/log/log.h>
#include <tansy/provider.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

namespace nusa {
namespace {

constexpr std::array error_names = {
    "reserved0",
    "Petravo5ControllerNotRunning",
    "WifiConnectError",
    "NoNetworksAvailable",
    "DHCPLeaseError",
    "NodeServerError",
    "PriceUpdateError",
    "PeriodicPingError",
    "DisplayCommError",
    "DisplayNoComm",
    "ModStatusError",
    "ModFirmwareMismatchError",
    "SystemAuditFailure",
    "NetworkMismatch",
    "size",
};

// From the least urgent to the most: nothing matters more than a price that did not go up.
constexpr std::array priority_order = {
    ErrorCode::Petravo5ControllerNotRunning,
    ErrorCode::WifiConnectError,
    ErrorCode::NoNetworksAvailable,
    ErrorCode::DHCPLeaseError,
    ErrorCode::NodeServerError,
    ErrorCode::PeriodicPingError,
    ErrorCode::DisplayCommError,
    ErrorCode::DisplayNoComm,
    ErrorCode::ModStatusError,
    ErrorCode::ModFirmwareMismatchError,
    ErrorCode::SystemAuditFailure,
    ErrorCode::NetworkMismatch,
    ErrorCode::PriceUpdateError,
};

ErrorInfo rank(ErrorCode code) {
  const auto found = std::ranges::find(priority_order, code);
  if (found == priority_order.end()) return {code};
  return {code, static_cast<std::int32_t>(found - priority_order.begin())};
}

class ErrorReporterImpl : public ErrorReporter {
 public:
  void set_error(const ErrorCode& code) override {
    const std::lock_guard lock(mutex_);
    if (errors_.insert(code).second) log("set error: " + to_string(code));
  }

  bool clear_error(const ErrorCode& code) override {
    const std::lock_guard lock(mutex_);
    if (errors_.erase(code) == 0) return false;
    log("clear error: " + to_string(code));
    return true;
  }

  void clear_all_errors() override {
    const std::lock_guard lock(mutex_);
    log("clear all errors");
    errors_.clear();
  }

  std::vector<ErrorInfo> get_errors_prioritized_order() const override {
    const std::lock_guard lock(mutex_);
    std::vector<ErrorInfo> ranked;
    std::ranges::transform(errors_, std::back_inserter(ranked), rank);
    std::ranges::sort(ranked, std::ranges::greater(), &ErrorInfo::priority);
    return ranked;
  }

  std::optional<ErrorCode> get_highest_priority_error_code() const override {
    const auto ranked = get_errors_prioritized_order();
    return ranked.empty() ? std::nullopt : std::optional(ranked.front().code);
  }

  void set_state(const AppState& state) override {
    const std::lock_guard lock(mutex_);
    states_.insert(state);
  }

  bool clear_state(const AppState& state) override {
    const std::lock_guard lock(mutex_);
    return states_.erase(state) != 0;
  }

  void clear_all_state() override {
    const std::lock_guard lock(mutex_);
    states_.clear();
  }

  bool get_state(const AppState& state) override {
    const std::lock_guard lock(mutex_);
    return states_.empty() ? state == AppState::Ready : states_.contains(state);
  }

  AppStates get_all_states() override {
    const std::lock_guard lock(mutex_);
    AppStates all;
    for (const AppState state : states_) all.add_state(state);
    return all;
  }

 private:
  void log(const std::string& text, std::source_location where = std::source_location::current()) {
    pv5_log(tansy::TraceLevel::info, text, LogDestination::file_and_console, provider_, where);
  }

  const LogProvider provider_ = tansy::make_provider("error_reporter");
  mutable std::mutex mutex_;
  std::set<ErrorCode> errors_;
  std::set<AppState> states_;
};

}  // namespace

std::string to_string(const ErrorCode& code) {
  const auto index = static_cast<std::size_t>(code);
  return index < error_names.size() ? error_names[index] : "(ErrorCode not mapped)";
}

std::shared_ptr<ErrorReporter> make_error_reporter() {
  return std::make_shared<ErrorReporterImpl>();
}

}  // namespace nusa
