#pragma once

#include <sim/device.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

/// A server radio of the current generation, with its client radios and the devices behind them.
/// It starts in transparent mode at 19200 baud, with the broadcast destination.
///
/// A fault strikes "+++" or a command by its `text`. On a frame only `silence` and `unplug` have an
/// effect; spoil a frame's reply at the device that sends it.
class RadioModem : public Device {
 public:
  /// Values by their two-character command, as {"HP", "3"}.
  using Settings = std::map<std::string, std::string>;

  explicit RadioModem(std::string address = "0013A20041000000");

  /// Adds a client with an address of 16 digits. The device must outlive the modem.
  void add_client(std::string address, std::string name, Device& device);
  /// The client must exist.
  void set_reachable(const std::string& address, bool reachable);
  [[nodiscard]] std::string client_name(const std::string& address);

  /// Without power the modem hears nothing, and it starts again from its stored settings.
  void set_power(bool on);
  /// Changes a stored setting, as {"BD", "3"} for 9600 baud, and restarts the modem.
  void store(const std::string& code, std::string value);
  void set_signal(std::uint8_t value);
  /// What the inputs of the hex switch read.
  void set_inputs(std::uint16_t digital, std::uint16_t analog);

  [[nodiscard]] bool in_command_mode() const;
  /// The 16 digits of the applied destination.
  [[nodiscard]] std::string destination() const;
  [[nodiscard]] Settings applied() const;
  [[nodiscard]] Settings stored() const;

  void receive(ByteView bytes, Wire& wire) override;

 private:
  struct Client {
    std::string address;
    std::string name;
    Device* device;
    bool reachable = true;
  };

  void take_data_byte(std::uint8_t byte, Wire& wire);
  [[nodiscard]] bool lets_frame_pass(const Frame& frame, Wire& wire);
  void forward(ByteView bytes, Wire& wire);
  void take_command_byte(std::uint8_t byte, Wire& wire);
  void serve(const std::string& command, Wire& wire);
  [[nodiscard]] std::string execute(const std::string& command);
  [[nodiscard]] bool act(const std::string& code);
  [[nodiscard]] std::optional<std::string> query(const std::string& code) const;
  [[nodiscard]] std::string list_clients() const;
  [[nodiscard]] Client& client(const std::string& address);
  void leave_command_mode();
  void restart();

  std::string address_;
  std::vector<Client> clients_;
  Settings entered_;
  Settings applied_;
  Settings stored_;
  speed_t speed_ = B19200;
  bool powered_ = true;
  bool command_mode_ = false;
  std::uint8_t signal_ = 0x40;
  std::uint16_t digital_inputs_ = 0x0002;
  std::uint16_t analog_input_ = 0x03FF;
  FrameScanner scanner_;
  std::string held_;  // the beginning of a frame, of an escape or of a command
};

}  // namespace sim
