#pragma once

#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/gpio.h>
#include <pv5controller/ports/timer.h>
#include <pv5controller/radio/pv3_table.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace nusa {
class ErrorReporter;
}

namespace pv5controller {

class IKeybdInterface;
class ILCDDisplay;

/// The server radios of the earlier generation.
class IPV3RadioInterface {
 public:
  /// The result of selecting a network that does not exist or that the radio does not list.
  static constexpr int no_such_network = 8;

  virtual ~IPV3RadioInterface() = default;

  /// Stores the interfaces. It must run before anything is sent or shown.
  virtual void init(std::shared_ptr<IGpioInterface> gpio, std::shared_ptr<IKeybdInterface> keybd,
                    std::shared_ptr<ILCDDisplay> lcd,
                    std::shared_ptr<nusa::ErrorReporter> error_reporter) = 0;
  /// Sends a command of fewer than 80 characters.
  virtual void SendRadioString(std::string_view text, comm_option& port) = 0;
  /// Collects the answer until the port's timer expires (0) or the answer is too long (1).
  virtual int read_radio_bytes(comm_option& port) = 0;

  /// Makes the next `LookForRadio` start from its first step. Call it before each port.
  virtual void restart_recognition() = 0;
  /// One step of recognising a radio: 0 to be called again, 1 found and configured, -1 none there.
  virtual int LookForRadio(comm_option& port) = 0;

  /// Reads the radio's table and returns the number of networks present. With `sync` they become
  /// the port's networks; without, the port's networks are matched against them and a difference
  /// is reported as NetworkMismatch. A radio that gives no table has one network.
  virtual std::uint8_t getNetworks(comm_option& port, bool sync) = 0;
  /// Selects a network: 0 or `no_such_network`. Other kinds of port need nothing and give 0.
  virtual int setNetwork(comm_option& port, std::uint8_t network) = 0;
  /// The number of the port's networks.
  [[nodiscard]] virtual std::uint8_t ReadNumNetworks(const comm_option& port) = 0;

  /// The screen that shows which table entry each network maps to. Returns 0 when it is left.
  virtual int RadioDisplayAllTranslation(comm_option& port) = 0;

  Timer timer;  ///< left to the callers
};

/// Port threads may share it: they take turns, one command with its answer at a time.
class PV3RadioInterface : public IPV3RadioInterface {
 public:
  void init(std::shared_ptr<IGpioInterface> gpio, std::shared_ptr<IKeybdInterface> keybd,
            std::shared_ptr<ILCDDisplay> lcd,
            std::shared_ptr<nusa::ErrorReporter> error_reporter) override;
  /// Each refuses an empty pointer with false.
  bool setGPIOInterface(std::shared_ptr<IGpioInterface> gpio);
  bool setKeybdInterface(std::shared_ptr<IKeybdInterface> keybd);
  bool setLcdDisplay(std::shared_ptr<ILCDDisplay> lcd);
  bool setErrorReporter(std::shared_ptr<nusa::ErrorReporter> error_reporter);

  /// Forgets the last answer. Always true.
  bool RxEnable();
  /// Adds a byte to the answer, which holds 80 at most.
  void DeviceRxInt(std::uint8_t byte);
  void SendRadioString(std::string_view text, comm_option& port) override;
  int read_radio_bytes(comm_option& port) override;

  void restart_recognition() override;
  int LookForRadio(comm_option& port) override;

  std::uint8_t getNetworks(comm_option& port, bool sync) override;
  /// Enters the table into the port, or matches the port against it, as `getNetworks` describes.
  void RadioSyncClientTable(comm_option& port, const RadioTable& table, bool sync);
  int setNetwork(comm_option& port, std::uint8_t network) override;
  [[nodiscard]] std::uint8_t ReadNumNetworks(const comm_option& port) override;

  int RadioDisplayAllTranslation(comm_option& port) override;
  /// Shows the table entry and the address of one network.
  void RadioDisplayTranslation(const comm_option& port, std::uint8_t network);

 private:
  enum class LookState { idle, identifying, configuring };

  void ask(std::string_view command, comm_option& port);
  [[nodiscard]] std::string ask_for_table(comm_option& port);
  [[nodiscard]] bool receive_some(int fd);
  [[nodiscard]] bool answer_has(std::string_view text) const;
  [[nodiscard]] int configure_if_identified(comm_option& port);
  [[nodiscard]] int finish_configuration(comm_option& port);

  std::shared_ptr<IGpioInterface> gpio_interface_;
  std::shared_ptr<IKeybdInterface> keybd_interface_;
  std::shared_ptr<ILCDDisplay> lcd_interface_;
  std::shared_ptr<nusa::ErrorReporter> error_reporter_;

  std::recursive_mutex exchange_mutex_;  // guards the members below
  LookState look_state_ = LookState::idle;
  std::string rx_buffer_;
  bool rx_overflow_ = false;
};

}  // namespace pv5controller
