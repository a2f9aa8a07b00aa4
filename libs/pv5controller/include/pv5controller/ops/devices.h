#pragma once

#include <pv5controller/ports/comm_option.h>

#include <cstddef>
#include <memory>
#include <string>

namespace nusa {
class ErrorReporter;
enum AppState : int;
}  // namespace nusa

namespace pylon {
class Publisher;
}

namespace pv5controller {

class IGpioInterface;
class IKeybdInterface;
class ILCDDisplay;
class IPV3RadioInterface;
class PV5RadioInterface;
class R3700Manager;

/// The result of pointing a radio at a client.
enum class Selection {
  selected,
  failed,      ///< Another try may work.
  impossible,  ///< The client's UUID is no radio address.
};

/// What the operations work with. It is set up before the first one runs, and shared by their
/// port threads.
struct Devices {
  static constexpr char selection_failed[] = "Failed to set client address.";
  static constexpr char selection_aborts[] = "Failed to set client address. Aborting operation...";
  static constexpr char destination_aborts[] =
      "Failed to set client destination. Aborting operation...";

  std::shared_ptr<IKeybdInterface> keybd_interface;
  std::shared_ptr<ILCDDisplay> lcd_interface;
  std::shared_ptr<IGpioInterface> gpio_interface;
  std::shared_ptr<nusa::ErrorReporter> error_reporter;
  std::shared_ptr<pylon::Publisher> publisher;  ///< May be empty.
  std::shared_ptr<PV5RadioInterface> pv5_radio;
  std::shared_ptr<IPV3RadioInterface> pv3_radio;
  std::shared_ptr<R3700Manager> r3700_manager;

  /// Each throws `std::logic_error` when it is not set, which fails the operation that asked.
  [[nodiscard]] IKeybdInterface& keypad() const;
  [[nodiscard]] ILCDDisplay& lcd() const;
  [[nodiscard]] IGpioInterface& gpio() const;
  [[nodiscard]] nusa::ErrorReporter& reporter() const;
  [[nodiscard]] PV5RadioInterface& radio() const;
  [[nodiscard]] IPV3RadioInterface& legacy_radio() const;
  [[nodiscard]] R3700Manager& modules() const;

  /// Each changes an application state and publishes the states.
  void enter_state(nusa::AppState state) const;
  void leave_state(nusa::AppState state) const;

  /// Points a radio of either generation at one of the port's networks; a wired port needs
  /// nothing. A failure is reported with the text as a radio error, and nothing may be sent after
  /// it, because the radio may still point at another client.
  [[nodiscard]] bool select_network(comm_option& port, std::size_t network,
                                    const std::string& text = selection_failed) const;

  /// The same for the port's last network with this client. The text is for a PV5 radio; a PV3
  /// radio always reports `selection_aborts`.
  [[nodiscard]] Selection select_client(comm_option& port, const std::string& client_uuid,
                                        const std::string& text) const;

  /// `select_network` without the report: 0, or the radio's code.
  [[nodiscard]] int try_select_network(comm_option& port, std::size_t network) const;
};

}  // namespace pv5controller
