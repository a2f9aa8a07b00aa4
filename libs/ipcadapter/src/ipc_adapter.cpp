#include <ipcadapter/escape.h>
#include <ipcadapter/ipc_adapter.h>
#include <support/strprintf.h>

#include "bus.h"
#include "systemctl.h"

namespace {

constexpr char platform_slice[] = "velmar.slice";
constexpr char unit_interface[] = "org.freedesktop.systemd1.Unit";
constexpr char service_interface[] = "org.freedesktop.systemd1.Service";

std::string unit_object(const std::string& name) {
  return "/org/freedesktop/systemd1/unit/" + dbus_escape_as_identifier(name);
}

std::string instance(const std::string& name, std::uint32_t number) {
  return strprintf("%s@%u.service", name.c_str(), number);
}

ServiceActiveState parse_state(const std::string& text) {
  constexpr const char* names[] = {"active", "reloading",  "inactive",
                                   "failed", "activating", "deactivating"};
  for (std::size_t index = 0; index < std::size(names); ++index) {
    if (text == names[index]) return static_cast<ServiceActiveState>(index);
  }
  throw IpcAdapter::Format("Invalid ServiceActiveState: %s", text.c_str());
}

class LessStupidWrapper : public IIpcAdapter {
 public:
  std::vector<std::string> GetServices() override {
    return bus::text_list_property(unit_object(platform_slice), unit_interface, "RequiredBy");
  }

  ServiceActiveState GetServiceState(std::string name) override {
    const auto state = bus::text_property(unit_object(name), unit_interface, "ActiveState");
    return state ? parse_state(*state) : ServiceActiveState::failed;
  }

  std::string GetServiceStatusText(std::string name) override {
    return bus::text_property(unit_object(name), service_interface, "StatusText").value_or("");
  }

  void ReloadDaemon() override { systemctl::daemon_reload(); }
  void StartUnit(std::string name) override { systemctl::run("start", name); }
  void StopUnit(std::string name) override { systemctl::run("stop", name); }
  void RestartUnit(std::string name) override { systemctl::run("restart", name); }
  void ReloadUnit(std::string name) override { systemctl::run("reload", name); }
  void EnableUnit(std::string name) override { systemctl::run("enable", name); }
  void DisableUnit(std::string name) override { systemctl::run("disable", name); }
  bool IsEnabledUnit(std::string name) override { return systemctl::is_enabled(name); }
};

}  // namespace

IpcAdapter IpcAdapter::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  SCOPE_EXIT { va_end(arguments); };
  return IpcAdapter(vstrprintf(format, arguments));
}

void IIpcAdapter::StartUnitID(std::string name, std::uint32_t number) {
  StartUnit(instance(name, number));
}

void IIpcAdapter::StopUnitID(std::string name, std::uint32_t number) {
  StopUnit(instance(name, number));
}

void IIpcAdapter::RestartUnitID(std::string name, std::uint32_t number) {
  RestartUnit(instance(name, number));
}

void IIpcAdapter::ReloadUnitID(std::string name, std::uint32_t number) {
  ReloadUnit(instance(name, number));
}

ServiceActiveState IIpcAdapter::GetServiceState(std::string name, std::uint32_t number) {
  return GetServiceState(instance(name, number));
}

std::string IIpcAdapter::GetServiceStatusText(std::string name, std::uint32_t number) {
  return GetServiceStatusText(instance(name, number));
}

std::unique_ptr<IIpcAdapter> GetIpcAdapter() { return std::make_unique<LessStupidWrapper>(); }
