#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

/// The library's error.
class IpcAdapter : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  [[gnu::format(printf, 1, 2)]] static IpcAdapter Format(const char* format, ...);
};

enum class ServiceActiveState { active, reloading, inactive, failed, activating, deactivating };

/// Queries systemd units over the system bus and controls them through sudo and systemctl.
/// Failures throw IpcAdapter, and so does a name for systemctl that cannot be a unit's.
class IIpcAdapter {
 public:
  virtual ~IIpcAdapter() = default;

  /// The units that require the platform's slice.
  virtual std::vector<std::string> GetServices() = 0;
  virtual ServiceActiveState GetServiceState(std::string name) = 0;
  virtual std::string GetServiceStatusText(std::string name) = 0;

  virtual void ReloadDaemon() = 0;
  virtual void StartUnit(std::string name) = 0;
  virtual void StopUnit(std::string name) = 0;
  virtual void RestartUnit(std::string name) = 0;
  virtual void ReloadUnit(std::string name) = 0;
  virtual void EnableUnit(std::string name) = 0;
  virtual void DisableUnit(std::string name) = 0;

  /// False also when systemctl fails.
  virtual bool IsEnabledUnit(std::string name) = 0;

  /// The same for the instance "<name>@<number>.service" of a template unit.
  void StartUnitID(std::string name, std::uint32_t number);
  void StopUnitID(std::string name, std::uint32_t number);
  void RestartUnitID(std::string name, std::uint32_t number);
  void ReloadUnitID(std::string name, std::uint32_t number);
  ServiceActiveState GetServiceState(std::string name, std::uint32_t number);
  std::string GetServiceStatusText(std::string name, std::uint32_t number);
};

std::unique_ptr<IIpcAdapter> GetIpcAdapter();
