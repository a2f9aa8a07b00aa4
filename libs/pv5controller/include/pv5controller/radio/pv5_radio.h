#pragma once

#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/gpio.h>
#include <pv5controller/ports/status_changes.h>
#include <pv5controller/radio/at_command.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nusa {
class ClientRadioConfigMsg;
}

namespace pv5controller {

class IKeybdInterface;

/// Why a modem cannot take the name, or nothing when it can: once its closing carriage returns are
/// cut, it is empty, or a comma or a control character is left anywhere in it, which would end the
/// command.
[[nodiscard]] std::optional<std::string_view> radio_name_fault(std::string_view name);

/// The name as a modem can take it: without closing carriage returns, and cut to the whole UTF-8
/// characters that fit in 20 bytes. Nothing when `radio_name_fault` finds one.
[[nodiscard]] std::optional<std::string> to_radio_name(std::string_view name);

/// The serial link to a radio modem.
class IPV5RadioInterface {
 public:
  virtual ~IPV5RadioInterface() = default;

  /// Sends `command` and collects the reply until it has `max_lines` lines or the time is up,
  /// serving the keypad meanwhile. Returns the number of bytes collected.
  virtual int write_to_radio_and_get_response(comm_option& port, std::string_view command,
                                              std::span<char> reply, int max_lines,
                                              std::chrono::milliseconds timeout) = 0;
  /// Sets the line up at a speed such as B19200. Always 0.
  virtual int open_radio_UART(comm_option& port, speed_t speed) = 0;
  /// Discards what arrives within 100 ms. Returns the number of bytes, or -1 on failure.
  virtual int digi_flush_rx_buffer(int fd) = 0;
  /// Reads once into `buffer` from `offset` on. Returns the result of the read, or -1 when not
  /// all of it fitted.
  virtual int read_Digi_radio_bytes(int fd, std::span<char> buffer, std::size_t offset) = 0;
};

/// Drives the server radios of the current generation. Port threads may call it at the same time,
/// each for its own port. Unless a call says otherwise it returns 0, or -1 on failure.
class PV5RadioInterface : public IPV5RadioInterface {
 public:
  /// A client radio as discovery lists it. Each field is its line of the reply, cut or filled with
  /// zero bytes to a fixed width; a short line keeps its carriage return.
  struct digi_radio {
    std::string serial_high = std::string(8, '\0');
    std::string serial_low = std::string(8, '\0');
    std::string node_identifier = std::string(20, '\0');
    std::string parent_address = std::string(4, '\0');
    std::string device_type = std::string(2, '\0');
    std::string status = std::string(2, '\0');
    std::string profile_id = std::string(2, '\0');
    std::string manufacturer_id = std::string(2, '\0');
    std::string last_line = std::string(2, '\0');

    /// The 16 characters that are the client's UUID.
    [[nodiscard]] std::string address() const { return serial_high + serial_low; }
  };

  /// The result of a command number that names no command.
  static constexpr int no_such_command = -2;

  // Set-up and power

  /// Stores both interfaces and powers the modems.
  void init(std::shared_ptr<IGpioInterface> gpio, std::shared_ptr<IKeybdInterface> keybd);
  /// Each refuses an empty pointer with false.
  bool setGPIOInterface(std::shared_ptr<IGpioInterface> gpio);
  bool setKeybdInterface(std::shared_ptr<IKeybdInterface> keybd);
  /// One line powers the modems of all ports. Without a GPIO interface these do nothing.
  void turn_on_radio();
  void turn_off_radio();
  /// Takes the power away for two seconds.
  void radio_hardware_reset();
  /// Has the port's modem restart.
  void radio_software_reset(comm_option& port);
  /// 1 when a modem answers on the port, else 0.
  int detect(comm_option& port);

  // The link

  int write_to_radio_and_get_response(comm_option& port, std::string_view command,
                                      std::span<char> reply, int max_lines,
                                      std::chrono::milliseconds timeout) override;
  int open_radio_UART(comm_option& port, speed_t speed) override;
  int digi_flush_rx_buffer(int fd) override;
  int read_Digi_radio_bytes(int fd, std::span<char> buffer, std::size_t offset) override;
  /// Tries twice at 19200 baud and then at 9600, where the line stays if that works. The outcome
  /// is recorded as a status change of the port's node.
  int enter_command_mode_digi_SX(comm_option& port);

  // For a modem that is in command mode

  /// Sends a fixed command. A query returns its value, an unknown number `no_such_command`.
  int send_AT_command(comm_option& port, AtCommand command);
  /// The same, with -1 for every failure.
  int send_AT_command_with_retries(comm_option& port, AtCommand command);
  /// Sends a command, which ends in a carriage return, and expects "OK".
  int digi_radio_send_AT_command(comm_option& port, std::string_view command);
  /// Enters our standard settings, without applying or storing them. Negative on failure.
  int config_radio(comm_option& port);
  /// Sets the channel, 0 to 9.
  int set_channel(comm_option& port, int channel);
  /// Sets the network id, 0 to 0x7FFF.
  int set_network_ID(comm_option& port, int id);
  /// Sets the name to what `to_radio_name` makes of it, or fails with nothing sent.
  int set_node_identifier(comm_option& port, std::string_view name);
  /// The channel, or -1.
  int read_channel(comm_option& port);
  /// The network id, or -1.
  int read_network_ID(comm_option& port);
  /// Stores the name, with the modem's closing carriage return, in `name`.
  int read_node_identifier(comm_option& port, std::string& name);

  // Addressing

  /// Makes the client with these two halves of an address, eight characters each, the
  /// destination. Sends nothing when it already is. Not 0 on failure.
  std::uint8_t set_dest_address(comm_option& port, std::string_view high, std::string_view low);
  /// The same for the client of one of the port's networks.
  int set_dest_address(comm_option& port, int network);
  /// Selects a network of a PV5 radio port; not 0 on failure. Other ports need nothing and give 0.
  virtual std::uint8_t SetNetwork(comm_option& port, std::uint8_t network);
  /// Addresses every client of a PV5 radio port. Returns 1 when it did, else 0.
  int set_global_broadcast(comm_option& port);
  /// Reads the modem's own address for `get_source_addr`.
  int get_server_addr(comm_option& port);
  /// The eight characters of one half of that address, as the modem sent them.
  [[nodiscard]] std::string get_source_addr(bool high) const;

  // Discovery

  /// Finds the client radios and enters them as the port's networks. Returns their number, which
  /// is 0 once `keep_going` is false.
  int getNetworks(comm_option& port, const std::atomic<bool>& keep_going);
  /// Runs one discovery.
  int network_discovery(comm_option& port);
  /// True when radios were discovered and the address of each is valid UTF-8.
  [[nodiscard]] bool all_radio_addr_utf8() const;
  /// Makes `addresses` the clients of the port's first networks, adding networks as needed.
  void RadioSyncClientTable(comm_option& port, const std::vector<std::string>& addresses);
  /// The 20 characters of a discovered radio's name, or the empty text when there is no such radio.
  [[nodiscard]] std::string radio_id_string(std::uint8_t index) const;
  /// Forgets the discovered radios, if one of the ports is a PV5 radio port.
  void clear_digi_radio_struct(const std::vector<comm_option>& ports);

  // Signal strength and the hex switch

  /// The strength of the last reception, 0 to 255. Smaller is stronger; 0 is none.
  int radio_read_rssi(comm_option& port);
  /// Shows `rssi` on the modem's four indicators, unless they show it already. Returns `rssi`.
  std::uint8_t radio_set_RSSI_LEDs(comm_option& port, std::uint8_t rssi, bool off);
  /// The position of the hex switch, 0 to 15, or -1.
  int radio_read_hex_switch(comm_option& port);

  // A radio that is plugged in to be configured

  /// Its channel, network id and name. `success` is false without a port or when a read failed.
  [[nodiscard]] nusa::ClientRadioConfigMsg get_radio_config(comm_option* port);
  /// Gives it the standard settings and those of `request`, and stores them. Only `success` is set.
  [[nodiscard]] nusa::ClientRadioConfigMsg set_client_radio_config(
      const nusa::ClientRadioConfigMsg& request, comm_option* port);

  // Status and errors

  void log_status_change(const std::string& uuid, nusa::StatusCodes code);
  /// The changes since the last call.
  [[nodiscard]] StatusChanges get_status_changes();
  /// Logs an error, with its port and network unless `no_port`. Every seventh resets the modems.
  void log_radio_error(const std::string& text, const comm_option& port, int network, bool no_port);

 private:
  [[nodiscard]] std::string ask(comm_option& port, std::string_view command, std::size_t capacity,
                                int max_lines = 1,
                                std::chrono::milliseconds timeout = std::chrono::seconds(3));
  [[nodiscard]] int await_reply_bytes(int fd, std::span<char> reply, std::size_t collected);
  [[nodiscard]] bool escape_is_answered(comm_option& port);
  [[nodiscard]] bool escape_is_answered_after_pause(comm_option& port);
  [[nodiscard]] bool try_command_mode(comm_option& port);
  [[nodiscard]] int interpret_reply(AtCommand command, std::string_view reply);
  [[nodiscard]] int store_address_half(std::string& half, std::string_view reply);
  [[nodiscard]] int send_destination(comm_option& port, std::string_view high,
                                     std::string_view low);
  [[nodiscard]] bool discover_radios(comm_option& port, const std::atomic<bool>& keep_going);
  [[nodiscard]] std::vector<std::string> keep_radios_with_address();
  void set_discovered_radios(std::vector<digi_radio> radios);
  [[nodiscard]] bool write_radio_config(const nusa::ClientRadioConfigMsg& request,
                                        comm_option& port);

  std::shared_ptr<IGpioInterface> gpio_interface_;
  std::shared_ptr<IKeybdInterface> keybd_interface_;
  StatusChangeList status_changes_;
  std::atomic<unsigned> power_cycles_ = 0;
  std::atomic<unsigned> radio_error_count_ = 0;
  std::atomic<int> last_rssi_led_level_ = -1;

  mutable std::mutex mutex_;  // guards the members below; never held during an exchange
  std::vector<digi_radio> discovered_radios_;
  std::string source_addr_high_ = std::string(8, '\0');
  std::string source_addr_low_ = std::string(8, '\0');
};

}  // namespace pv5controller
