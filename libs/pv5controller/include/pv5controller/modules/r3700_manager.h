#pragma once

#include <marrowby/modes.h>
#include <pv5controller/modules/conversion_table.h>
#include <pv5controller/modules/driver_status.h>
#include <pv5controller/modules/legacy_receiver.h>
#include <pv5controller/modules/legacy_settings.h>
#include <pv5controller/modules/result_codes.h>
#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/status_changes.h>
#include <pv5controller/records.h>
#include <pv5controller/tree/sign_tree.h>
#include <r3700/packet.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nusa {
class ErrorReporter;
}

namespace pylon {
class Publisher;
}

namespace pv5controller {

class IGpioInterface;
class IKeybdInterface;
class ILCDDisplay;
class IPV3RadioInterface;
class ISerialComm;

/// The front-panel functions that the device library tells apart.
namespace sign_function {
constexpr std::uint8_t gas_price = 15;
constexpr std::uint8_t xpbr = 17;
constexpr std::uint8_t rate_display = 20;
}  // namespace sign_function

/// The transmit record of the legacy transport.
struct R3700TxStruct {
  std::uint8_t address = 0;
  std::uint8_t tag = 0;  ///< Keeps the sequence number from one exchange to the next.
  std::vector<std::uint8_t> data;
};

class ITransmissionManager {
 public:
  virtual ~ITransmissionManager() = default;
};

/// The module protocol manager: every exchange with display modules and drivers passes through it.
///
/// Port threads may call it at the same time, each with its own port. On a radio port a command
/// reaches the network that the caller has selected. Whatever talks to an earlier-generation (PV3)
/// driver takes the legacy exchange lock. Never send with the sign state lock held: the manager
/// takes it to copy what it needs, the POS records that it is handed included.
///
/// Unless a call says otherwise, a byte result is an `exchange_code` and true means success.
class R3700Manager : public ITransmissionManager {
 public:
  using Seconds = std::chrono::duration<double>;
  using Bytes = std::span<const std::uint8_t>;

  static constexpr std::uint8_t legacy_rx_guard_start = 30;

  // Guarded by the sign state lock.
  PriceTable price_records{};          ///< The base price of each line.
  PriceTable display_price_records{};  ///< The same with the offsets applied.
  SolviConfig_s sign_config;

  /// How many PV3 networks the configuration expects.
  std::atomic<std::uint8_t> pv3_network_count = 0;
  /// Restarted by all legacy traffic; the front panel counts it down to find an idle line.
  std::atomic<std::uint8_t> legacy_rx_guard = legacy_rx_guard_start;
  std::atomic<std::uint8_t> function_number = sign_function::gas_price;
  std::atomic<std::uint8_t> price_retry_mode = 0;
  std::atomic<std::uint8_t> stop_price_retries = 0;
  /// Only carried, for offset 784 of the EEPROM image.
  std::atomic<std::uint8_t> eeprom_flag = 0;

  // Set-up

  /// Each refuses a null interface and keeps the one it has. Not while another thread sends.
  bool setGPIOInterface(std::shared_ptr<IGpioInterface> gpio);
  bool setKeybdInterface(std::shared_ptr<IKeybdInterface> keypad);
  bool setLCDInterface(std::shared_ptr<ILCDDisplay> lcd);
  bool setSerialCommInterface(std::shared_ptr<ISerialComm> serial);

  /// Takes the interfaces and the stored settings, then fills the ports' networks from the
  /// configured tree. An invalid sign configuration gives way to the default. Always true.
  bool InitR3700(std::vector<comm_option>& ports, std::shared_ptr<IGpioInterface> gpio,
                 std::shared_ptr<IKeybdInterface> keypad, std::shared_ptr<ILCDDisplay> lcd,
                 std::shared_ptr<ISerialComm> serial, const LegacySettings& settings);

  /// Rebuilds the networks of the ports that list no display from the configured tree, or those of
  /// all ports from the pending one. False, with nothing changed, when the tree cannot be read.
  bool InitR3700Com(std::vector<comm_option>& ports, bool from_configured);

  /// Gives the port the networks of a top-level node, if the node names that port. `server_count`
  /// counts the current-generation server radios so far, which are lettered from 'A'.
  void add_networks(comm_option& port, const nusa::ChildTypes& node, int& server_count);

  // The legacy settings. These take no lock but the sign state lock.

  [[nodiscard]] static bool VerifySolviConfig(const SolviConfig_s& config);

  /// The settings to be stored. An invalid `sign_config` is first replaced by the default.
  [[nodiscard]] LegacySettings get_eeprom_variables();

  [[nodiscard]] LegacyTables legacy_tables() const;

  /// Whether detection has found any driver on the PV3 network.
  [[nodiscard]] bool has_drivers(int network) const;

  void set_frame_mask(std::uint8_t mask);
  void set_frame_hold(std::uint8_t hold);
  void set_driver_info(int network, int position, std::uint8_t entry);
  void set_driver_type(int network, std::uint8_t type);

  /// Notes which price lines the display's driver shows. Skips a display whose first module is not
  /// a driver that detection has found on that network.
  void fill_conversion_table(const nusa::Display& display, int network, const comm_option& port);

  /// The same for every display of one client of a radio port, from the configured tree.
  void fill_network_pv3_conversion_table(int network, const comm_option& port);

  // Status changes

  void log_status_change(const std::string& uuid, nusa::StatusCodes status);
  void log_price_sync_change(const std::string& uuid, nusa::StatusCodes status);

  /// Each hands over the changes logged since it was last called.
  [[nodiscard]] StatusChanges get_status_changes();
  [[nodiscard]] StatusChanges get_price_sync_changes();

  // Exchanges with modules

  /// Waits while the front panel stays served.
  void idle_for(Seconds seconds);

  /// Discards what the port has received and what it has yet to send.
  void flush(const comm_option& port);

  /// Writes one packet and arms the port's reply time-out. Returns the result of the write.
  int send_r3700_message(comm_option& port, const r3700::r3700_packet& packet, Seconds timeout);

  /// The next reply; a packet without payload when the port's time-out comes first.
  [[nodiscard]] r3700::r3700_packet read_PV5_bytes(comm_option& port);

  [[nodiscard]] static std::uint8_t check_PV5_ack(std::uint8_t command,
                                                  const r3700::r3700_packet& reply,
                                                  const comm_option& port);

  /// Sends until acknowledged: `retries` times on a radio port, once on a wired one. With 0 it
  /// sends once and reads nothing. `reply` receives the last attempt's reply, and `on_no_ack` runs
  /// after each failed attempt.
  std::uint8_t pv5_service_tx_w_retries(comm_option& port, const r3700::r3700_packet& packet,
                                        Seconds timeout, std::uint8_t retries,
                                        r3700::r3700_packet* reply = nullptr,
                                        const std::function<void()>& on_no_ack = {});

  /// The same, but a reply that echoes another block number is a `wrong_reply`.
  std::uint8_t pv5_service_tx_w_retries_file_transfer(comm_option& port,
                                                      const r3700::r3700_packet& packet,
                                                      Seconds timeout, std::uint8_t retries,
                                                      std::uint16_t block_number,
                                                      r3700::r3700_packet* reply = nullptr);

  // Module commands. Target 0 reaches every module and is not acknowledged.

  std::uint8_t pv5_set_passthrough_w_option(comm_option& port, std::uint8_t address,
                                            std::uint16_t target, std::uint8_t option, bool first,
                                            bool second);
  std::uint8_t pv5_set_passthrough(comm_option& port, std::uint8_t address, std::uint16_t target,
                                   bool first, bool second);

  /// Lets the modules behind the first one hear the controller, or cuts them off again.
  std::uint8_t pv5_set_grandparent_passthrough(comm_option& port, bool on);

  /// Leaves the pass-through on.
  std::uint8_t pv5_global_reset(comm_option& port);

  std::uint8_t pv5_send_identify(comm_option& port);

  /// Whether modules answer on the network, even if their pass-through was left on.
  bool pv5_identify_network(comm_option& port);

  std::uint8_t pv5_send_display_mode(comm_option& port, std::uint8_t address, std::uint16_t target,
                                     marrowby::MTRX_Display_Mode mode);

  /// `not_sent` for a pattern outside 1 to 49.
  std::uint8_t pv5_send_test_pattern(comm_option& port, std::uint8_t address, std::uint16_t target,
                                     std::uint8_t pattern);

  /// Shows a test pattern on a network of either generation; pattern 0 ends the test.
  nusa::TestUpdateMsg pv5_send_mixed_tpat(comm_option& port, std::uint8_t pattern, int network);

  std::uint8_t pv5_send_latch(comm_option& port);
  std::uint8_t radio_send_set_radio_name_packet(comm_option& port, const std::string& name);
  std::uint8_t radio_send_set_RSSI_packet(comm_option& port);

  /// Blanks or lights the display `sub_address`, or with 0 all displays. For target 0 true says
  /// no more than that the request was taken; read the modules' status to be sure.
  bool tx_blank_command_wrapper(comm_option& port, std::uint8_t sub_address, std::uint16_t target,
                                bool blank);

  /// Reads the module's extended status. For 30 s after an upload it is true without any traffic.
  bool pv5_get_mod_status(comm_option& port, nusa::Module* module);

  // Sign-wide settings. Each returns `status_flag` bits and leaves the pass-through off.

  std::uint8_t pv5_send_dimming_calibration(comm_option& port, std::uint16_t address,
                                            std::uint16_t level);
  std::uint8_t pv5_send_dimming(comm_option& port, const nusa::Dimming& dimming);

  /// On a current-generation port it also gives `price` the format's layout, under the sign state
  /// lock. Throws std::runtime_error on a PV3 port when the format has no such name.
  std::uint8_t pv5_send_font_style(comm_option& port, const nusa::Format& format,
                                   const nusa::Font& font, const nusa::PV5Products& products,
                                   data3_s& price);

  /// A PV3 port gets its prices again, which carry the frames; a driver's failure sets bit 0.
  std::uint8_t pv5_send_frame_config(comm_option& port, const nusa::Frames& frames,
                                     const PosConfig_s& config, const OffsetTable& offsets);

  // Configuration and content mapping. The caller opens the pass-through.

  /// Configures module `module_number` of display `display_number`, both counted from 1.
  bool pv5_send_mod_config(comm_option& port, const nusa::Display& display,
                           const nusa::Frames& frames, const nusa::Dimming& dimming,
                           std::uint8_t module_number, std::uint16_t module_address,
                           std::uint8_t display_number);

  /// True when it FAILED.
  bool pv5_send_product_id(comm_option& port, std::uint8_t product, std::uint8_t subtype,
                           std::uint8_t frame, std::uint8_t address, std::uint8_t target);

  /// Tells one display what to show in each frame. 0 on success, 1 on failure.
  std::uint8_t pv5_send_frames(comm_option& port, std::uint8_t selection_count,
                               std::uint8_t subtype, std::uint8_t frames_in_use,
                               const nusa::Display& display);

  /// Maps every display among a client's or a direct's children; true when all took it.
  bool pv5_send_product_id_full(comm_option& port, const nusa::Frames& frames,
                                const NodeList& displays);

  /// The same for a network of the configured or the pending tree; false when there is none.
  bool pv5_send_product_id_full(comm_option& port, const nusa::Frames& frames,
                                std::uint8_t entry_index, std::uint8_t client_index,
                                bool from_pending);

  // Uploads. A record that begins with '{' is sent as it is, any other with its colon.

  /// The earlier (`legacy`) bootloader acknowledges nothing.
  std::uint8_t pv5_send_bootload_command(comm_option& port, std::uint8_t address,
                                         std::uint16_t target, const std::string& header,
                                         bool legacy, bool firmware);

  /// `not_sent` for a record too long for one packet.
  std::uint8_t pv5_send_fileblock(comm_option& port, std::uint16_t block_number,
                                  const std::string& record_with_colon, const std::string& record);

  /// Returns the length of the record, whether or not it could be written.
  int pv5_send_fileblock_legacy(comm_option& port, const std::string& record_with_colon,
                                const std::string& record);

  /// Returns the modules to their normal display.
  void bootloader_post_pv5_coms_process(comm_option& port);

  // Detection. The publisher may be empty.

  /// Adds the displays of one network to entry `entry_index` of the tree; 1 when there were any.
  /// `detecting` only chooses the LCD's wording. With `save_settings` the frames, dimming, font
  /// and format found in the first display are written to the resources.
  std::uint8_t K7DetectDisplays(comm_option& port, std::uint8_t network, bool detecting,
                                std::uint8_t unused, nusa::ModsAvailable& found,
                                std::uint8_t entry_index, bool save_settings,
                                const std::atomic<bool>& keep_going,
                                const std::shared_ptr<nusa::ErrorReporter>& error_reporter,
                                const std::shared_ptr<pylon::Publisher>& publisher);

  /// Reads every module of a current-generation network into the tree. Returns the result of
  /// closing the pass-through, or 255 when addressing failed or the walk was cancelled.
  std::uint8_t pv5_detect_mods(comm_option& port, nusa::ModsAvailable& found, std::uint8_t network,
                               std::uint8_t entry_index, bool addressing, bool save_settings,
                               const std::atomic<bool>& keep_going,
                               const std::shared_ptr<nusa::ErrorReporter>& error_reporter,
                               const std::shared_ptr<pylon::Publisher>& publisher);

  /// Has the modules number themselves. Gives up after 10 unanswered polls or 10 minutes.
  bool pv5_addressing_sequence(comm_option& port, std::uint16_t& module_count,
                               std::uint8_t& display_count, std::uint8_t network,
                               const std::shared_ptr<nusa::ErrorReporter>& error_reporter,
                               const std::shared_ptr<pylon::Publisher>& publisher);

  /// Records the first five consecutive drivers that identify alike; 1 when there are such.
  std::uint8_t pv3_window_detection(comm_option& port, std::uint8_t network);

  /// Ends the Detect state, tells the user interface and returns 255.
  static std::uint8_t log_detect_displays_cancel(
      const std::shared_ptr<nusa::ErrorReporter>& error_reporter,
      const std::shared_ptr<pylon::Publisher>& publisher);

  /// Stores whether the network answers. PV3 drivers are given 13 s to start.
  void startup_identify(comm_option& port, std::atomic<bool>* found);

  // Prices

  /// Brings the displays of a current-generation network up to date. Returns the OR of all
  /// failures, or 255 when nothing could be sent.
  std::uint8_t pv5_update_prices(comm_option& port, std::uint8_t network,
                                 const std::shared_ptr<pylon::Publisher>& publisher);

  /// Broadcasts the prices three times without asking for any answer.
  void backup_pv5_price_update(comm_option& port);

  /// Sends one driver its prices; 1 when any of the three steps failed, else 0.
  std::uint8_t DisplayR3700Msg(comm_option& port, bool show, std::uint8_t address,
                               const PosConfig_s& config, const OffsetTable& offsets);

  /// The same for the driver at a position of the address table; 0 when there is none.
  std::uint8_t pv3_nat_table_msg(bool show, comm_option& port, std::uint8_t position,
                                 std::uint8_t network, const PosConfig_s& config,
                                 const OffsetTable& offsets);

  /// The message file with the current prices of one driver of the port's current network.
  [[nodiscard]] std::vector<std::uint8_t> FillR3700MsgFileBlock(const comm_option& port,
                                                                std::uint8_t address,
                                                                const PosConfig_s& config,
                                                                const OffsetTable& offsets) const;

  /// The three steps of a price message: announce the file, send it, run it.
  bool SendCmndSendMessage(comm_option& port, std::uint8_t file_length, std::uint8_t address);
  bool SendCmndSendFileBlock(comm_option& port, Bytes file, std::uint8_t address);
  bool SendCmndRunMessage(comm_option& port, std::uint8_t address);

  /// Sends the prices to the RTD units; 1 when any failed, else 0.
  std::uint8_t DisplayR3700RTD(comm_option& port, const PosConfig_s& config,
                               const OffsetTable& offsets, bool show);

  /// Frame 0 sends the base prices; frames 1 to 3 those from that frame on, with their offsets.
  bool SendCmndRTDPrices(comm_option& port, const PosConfig_s& config, const OffsetTable& offsets,
                         std::uint8_t address, std::uint8_t frame);
  bool SendCmndRTDData(comm_option& port, Bytes record, std::uint8_t address);

  /// XPBR receivers get their prices over UDP, so these put nothing on the port and are always
  /// true.
  bool SendCmndXPBRData(comm_option& port, Bytes record);
  bool SendCmndXPBRPrices(comm_option& port, const PosConfig_s& config, const OffsetTable& offsets,
                          std::uint8_t address, std::uint8_t frame);
  bool SendCmndXPBRPrices_PV5_POSPort(comm_option& port);

  // Commands to earlier-generation drivers. A broadcast always succeeds.

  /// These two go to each of the port's networks in turn.
  bool SendCmndBlankSign(comm_option& port, const std::shared_ptr<IPV3RadioInterface>& radio,
                         std::uint8_t address);
  bool SendCmndSetDimming(comm_option& port, const std::shared_ptr<IPV3RadioInterface>& radio,
                          std::uint8_t mode, std::uint8_t level);

  /// Broadcasts the bounds with the mode and level of `sign_config`.
  bool SendCmndSetDimmingBounds(comm_option& port, std::uint16_t upper, std::uint16_t lower);

  bool SendCmndTestPattern(comm_option& port, std::uint8_t address, std::uint8_t pattern);
  bool SendCmndAddrTestPattern(comm_option& port, std::uint8_t pattern, std::uint8_t address,
                               bool first, bool second);

  /// Carries the current network's driver type and, unless it asks for a `report`, its table.
  /// `first` and `second` set bits 0x80 and 0x20 beside the type.
  bool SendCmndSelfTest(comm_option& port, std::uint8_t address, bool first, bool second,
                        bool report);

  /// Fills `driver_status()` and the module, if one is given. A failure changes neither.
  bool DoCmndGetStatus(comm_option& port, std::uint8_t address, nusa::Module* module = nullptr);
  [[nodiscard]] DriverStatus driver_status() const;

  /// Whether a driver answers at the address.
  bool IdentifyThinDriverAddress(comm_option& port, std::uint8_t address);

  /// 0 when a KESTON display answers one of four queries, else 1.
  std::uint8_t LookForKestonDisplay(comm_option& port, std::uint8_t address);
  bool FindKestonDisplay(comm_option& port, std::uint8_t address);
  void M2KestonDetected(bool found);

  // The legacy transport. Its results are `legacy_code`s.

  /// A broadcast, or an exchange whose failure on a radio port has `over_radio` set.
  std::uint8_t DoR3700CmndTx(comm_option& port, Bytes data, std::uint8_t address);

  /// A command is tried four times, a query once.
  std::uint8_t DoBidirectionalR3700Tx(Bytes data, std::uint8_t address, comm_option& port,
                                      bool query);

 private:
  using LegacyLock = std::scoped_lock<std::recursive_mutex>;
  using ReplyCheck = std::function<std::uint8_t(const r3700::r3700_packet&)>;

  std::uint8_t exchange(comm_option& port, const r3700::r3700_packet& packet, Seconds timeout,
                        std::uint8_t retries, const ReplyCheck& check);
  int transmit(comm_option& port, std::string_view bytes, std::chrono::milliseconds limit);
  void receive(comm_option& port, const std::function<bool(Bytes)>& take);
  void show_lines(std::string_view line1, std::string_view line2);

  void add_displays(comm_option& port, int network, const NodeList& displays, bool pv3);
  bool map_driver(comm_option& port, const nusa::Display& display);
  std::uint8_t send_legacy_frames(comm_option& port, const PosConfig_s& config,
                                  const OffsetTable& offsets);
  std::optional<LegacyResponse> read_driver_report(comm_option& port);
  void enter_drivers(const LegacyResponse& report, int network, NodeList* displays);
  bool show_detected_signs(int network);
  void configure_drivers(comm_option& port, std::uint8_t network);
  std::optional<LegacyResponse> self_test_response(comm_option& port, std::uint8_t address,
                                                   bool report);
  bool command_driver(comm_option& port, Bytes data, std::uint8_t address);
  void broadcast_driver_table(comm_option& port);
  void show_problem(std::string_view text);
  void forget_drivers(int network);
  void refill_conversion_table(int network, const comm_option& port);
  void fill_conversion_tables(const NodeList& tree, int network, const comm_option& port);

  // The caller of these holds the legacy exchange lock.
  void EnqueueSolviTx(const R3700TxStruct& frame, comm_option& port);
  void StartR3700Tx(Bytes data, std::uint8_t address, bool query, comm_option& port);
  void read_PV3_bytes(comm_option& port);
  void R3700SerialRxInt(std::uint8_t byte);
  [[nodiscard]] bool R3700CmdRespReceived(std::uint8_t address) const;
  std::uint8_t ReturnR3700RespError(std::uint8_t command);
  bool ask_driver(Bytes data, std::uint8_t address, bool query, comm_option& port);
  std::uint8_t take_answers(std::uint8_t command, std::uint8_t address, comm_option& port,
                            std::uint8_t code);

  std::shared_ptr<IGpioInterface> gpio_interface_;
  std::shared_ptr<IKeybdInterface> keybd_interface_;
  std::shared_ptr<ILCDDisplay> lcd_interface_;
  std::shared_ptr<ISerialComm> serial_comm_;

  StatusChangeList status_changes_;
  StatusChangeList price_sync_changes_;

  // Guarded by the sign state lock, which the keypad's idle callback may take.
  LegacyTables tables_;
  DriverStatus driver_status_;
  // By port designation and network, because the drivers of every network have the same addresses.
  std::map<std::pair<std::string, int>, ConversionTable> conversion_tables_;

  // The legacy exchange lock, held from composing a message until its response has been read.
  std::recursive_mutex legacy_mutex_;
  R3700TxStruct legacy_tx_;
  LegacyReceiver legacy_rx_;

  std::atomic<std::chrono::steady_clock::time_point> status_holdoff_until_{};
};

/// The UUID of display `display_number`, counted from 1, of the port or on a radio port of the
/// given client. Empty when the tree has no such display.
[[nodiscard]] std::string get_display_uuid(const comm_option& port,
                                           const nusa::ModsConfigured& configured,
                                           std::uint8_t display_number,
                                           const std::string& client_uuid);

/// The short name of a client radio: "B3" for client 2 of server 1, or "3" behind a PV3 radio.
[[nodiscard]] std::string relationship_tag(bool pv3, int server, int client);

/// "Port: Sign Port 1 - Client: A1", as the price events name a network.
[[nodiscard]] std::string describe_network(const comm_option& port, int network);

/// Tells the user interface that every display of that network has taken its prices.
void publish_network_price_success(const std::shared_ptr<pylon::Publisher>& publisher,
                                   const std::string& network_name);

}  // namespace pv5controller
