#pragma once

#include <pv5controller/clock.h>
#include <pv5controller/ops/devices.h>
#include <pv5controller/ops/parallel.h>
#include <pv5controller/ops/status_source.h>
#include <pv5controller/ports/timer.h>
#include <pv5controller/records.h>
#include <pv5controller/util/tenths_format.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pylon {
class Reply;
}  // namespace pylon

namespace pv5controller {

struct UploadKind;

/// The operation engine: everything that must reach the sign is requested here, from any thread,
/// and run by the front-panel thread, one operation at a time.
///
/// POS records, offsets and price tables are passed live and without the sign state lock, which
/// the engine takes to copy them. A pointer is to a table of `price_line_count` entries.
class TransmitOpManager : public IStatusSource {
 public:
  /// The sign ports. They belong to the front-panel thread and, during an operation, each to its
  /// port thread. Call `note_ports_changed` after changing them from outside.
  std::vector<comm_option> ports;

  /// Set by a configuration that was sent and saved, for the front panel to take.
  std::atomic<bool> config_succeeded = false;

  /// The number of PV3 networks last seen was not the configured one.
  std::atomic<bool> network_mismatch = false;

  // Set-up, by the front-panel thread and never during an operation

  /// Calls the eight setters. Always true.
  bool init(std::shared_ptr<IGpioInterface> gpio, std::shared_ptr<ILCDDisplay> lcd,
            std::shared_ptr<IKeybdInterface> keybd,
            std::shared_ptr<nusa::ErrorReporter> error_reporter,
            std::shared_ptr<pylon::Publisher> publisher,
            std::shared_ptr<PV5RadioInterface> pv5_radio,
            std::shared_ptr<IPV3RadioInterface> pv3_radio,
            std::shared_ptr<R3700Manager> r3700_manager);

  /// Each refuses an empty pointer with false and keeps what it has.
  bool setKeybdInterface(std::shared_ptr<IKeybdInterface> keybd);
  bool setLCDInterface(std::shared_ptr<ILCDDisplay> lcd);
  bool setGPIOInterface(std::shared_ptr<IGpioInterface> gpio);
  bool setErrorReporter(std::shared_ptr<nusa::ErrorReporter> error_reporter);
  bool setPublisher(std::shared_ptr<pylon::Publisher> publisher);
  bool setPV5RadioInterface(std::shared_ptr<PV5RadioInterface> radio);
  bool setPV3RadioInterface(std::shared_ptr<IPV3RadioInterface> radio);
  bool setR3700Manager(std::shared_ptr<R3700Manager> manager);

  /// Lets go of all eight. The engine outlives the messaging subsystem, which the publisher must
  /// not.
  void release_devices();

  // Requests, from any thread. An operation that needs no data is requested with `set_op`.

  bool op_set(std::uint32_t bits) override;
  bool any_op_set() override;
  void set_op(std::uint32_t bits) override;
  void clear_op(std::uint32_t bits) override;

  /// These wait in queues and are served in order. A blank state other than 0 blanks; an empty
  /// radio UUID names the port's server radio.
  void configure_send_blank_display_transmit_ops(const std::string& display_uuid,
                                                 std::uint32_t blank_state, bool all_displays);
  void configure_set_radio_name_transmit_ops(const std::string& radio_uuid, const std::string& name,
                                             const std::string& server_port);

  /// Queues a display's content mapping, in place of one that waits for the same display. Always
  /// true.
  bool update_display_frame_mapping(const nusa::Display& display, const std::string& client_uuid);

  /// Each of these replaces a request of its kind that has not started, and runs after one that
  /// has.
  void configure_digi_radio_transmit_ops(const nusa::ClientRadioConfigMsg& config);
  void configure_font_file_transmit_ops(const std::string& font_file);
  void configure_display_tpat_transmit_ops(std::uint8_t pattern, std::uint8_t layer1_address,
                                           const std::string& client_uuid);
  void configure_mod_cal_transmit_ops(std::uint16_t address, std::uint16_t value,
                                      const std::string& client_uuid);
  void configure_get_mod_status_transmit_ops(const std::string& display_uuid);
  void configure_get_net_status_transmit_ops(nusa::Module* module, const std::string& port_num,
                                             int network) override;

  void get_configure_digi_radio_transmit_ops();
  void start_mod_fw_upload();

  /// Asks for the pending configuration to be sent, after re-addressing each network or not.
  void configure_network(bool readdress);

  /// Whether re-addressing was asked for; true only once for each request.
  bool consume_config_readdress_request();

  /// A cancel takes effect at the operation's next check.
  void cancel_mod_upload();
  void cancel_get_mod_status();
  void cancel_detect_displays();
  void continue_detect_displays();
  void cancel_configure_networks();
  void continue_configure_networks();
  bool withdraw_net_status_request() override;

  /// Holds back the price update, and the operations after it, for five seconds.
  void reset_batch_price_send_timer();

  // For the front-panel thread. None lets an exception out.

  /// Runs the first pending operation in order of priority, if there is one.
  void run_op(data3_s* prices, data3_s* display_prices, PosConfig_s& config,
              const PosPriceUpdate_s& update, POSoffs_s* offsets);

  void hold_price(std::size_t line, const data3_s& price) override;
  void hold_mapping(std::size_t line) override;
  void sync_front_end_prices(data3_s* prices, data3_s* display_prices, const PosConfig_s& config,
                             const PosPriceUpdate_s& update, POSoffs_s* offsets) override;

  /// Loads the stored products into the tables and broadcasts their prices on the first port.
  void pv5_portA_backup_price_update(data3_s* prices, data3_s* display_prices, PosConfig_s& config,
                                     PosPriceUpdate_s& update, POSoffs_s* offsets);

  /// Detection as the `DetectDisplays` operation runs it: it also ends the Detect state.
  void pv5_multi_network_detect_mods();

  /// Finds what is connected to every port and stores it as the available tree. 1 when displays
  /// were found and stored, and after a cancel, which stores nothing; else 0.
  std::uint8_t menuK7DetectDisplays();

  /// Enters the networks behind a classified port into its record and returns their number.
  /// `show` puts it on the LCD. Without `rebuild` a PV3 radio only matches the networks it has.
  std::uint8_t RadioGetNetworks(comm_option& port, bool show, bool rebuild);

  /// Brings the USB ports in line with the devices present and gives new ones their configured
  /// networks. Returns the statuses to report; none, with nothing done, during an operation.
  std::optional<StatusChanges> recheck_usb_ports();

  /// Shows the present `ports` to `does_port_exist`.
  void note_ports_changed();

  // Steps of detection

  /// One step of classifying a port: 0 to be called again, 1 when equipment answered and the
  /// port's radio and PV3 flags are set, 2 when nothing did.
  std::uint8_t GetR3700CommType(comm_option& port);

  /// Tells a network's client radio where its server is. 0 on success; 0xFF without a client.
  std::uint8_t digi_radio_send_server_address_to_clients(comm_option& port, std::uint8_t network);

  /// Identifies every network of the port; each stores into `found` whether it answered.
  void detection_identify_all_networks(comm_option* port, std::atomic<bool>* found);

  // For any thread

  /// Converts the first 15 products into the manager's price tables and the POS records. A price
  /// that cannot be converted becomes 8.889. See `hold_price` and `hold_mapping` for the lines that
  /// are left alone.
  void process_json_data_pv5(const nusa::PV5Products& products, const TenthsFormat& format,
                             PosConfig_s& config, PosPriceUpdate_s& update, POSoffs_s* offsets,
                             const std::shared_ptr<R3700Manager>& manager);

  /// True while the engine stores this very table on the controller's server, so that the table's
  /// check can tell the engine's own texts, those of the records that the sign was sent, from a
  /// client's.
  [[nodiscard]] bool is_storing(const nusa::PV5Products& table);

  /// True from the start of an operation to its end; `ports` must not change meanwhile.
  [[nodiscard]] bool operation_running() const { return operations_running_ > 0; }

  /// True once a detection has stored a tree that is not empty.
  [[nodiscard]] bool addr_table_built() const { return address_table_built_; }

  /// Compares a number of PV3 networks with the configured one, and sets or clears
  /// `network_mismatch` and its error. 1 on a mismatch.
  std::uint8_t Check_for_Network_Mismatch(std::uint8_t count);

  void log_status_change(const std::string& uuid, nusa::StatusCodes status);
  void log_price_sync_change(const std::string& uuid, nusa::StatusCodes status);
  void log_price_lifecycle(nusa::StatusCodes status);
  void flag_status_list_refresh();

  StatusChanges get_accumulated_status() override;
  StatusChanges get_accumulated_price_sync() override;
  std::optional<nusa::StatusCodes> take_price_lifecycle() override;
  bool status_list_refresh_needed() override;
  void clear_status_list_refresh_flag() override;
  std::optional<comm_option> does_port_exist(const std::string& display_uuid) override;
  void verify_display_blanking_status(const std::string& display_uuid) override;

 private:
  struct Set_Blank_State_Data {
    std::string display_uuid;
    bool blank = false;
    bool all_displays = false;
    bool corrective = false;  ///< Sends whichever state is configured when it is served.
  };

  struct Set_Radio_Name_Data {
    std::string radio_uuid;
    std::string name;
    std::string server_port;
  };

  struct MappingRequest {
    nusa::Display display;
    std::string client_uuid;
  };

  struct TestPatternRequest {
    std::uint8_t pattern = 0;
    std::uint8_t layer1_address = 0;
    std::string client_uuid;
  };

  struct CalibrationRequest {
    std::uint16_t address = 0;
    std::uint16_t value = 0;
    std::string client_uuid;
  };

  struct SingleModStatusRequest {
    nusa::Module* module = nullptr;  ///< Null once the request is withdrawn.
    std::string port_num;
    int network = 0;
  };

  /// The arguments of `run_op`.
  struct LiveRecords {
    data3_s* prices;
    data3_s* display_prices;
    PosConfig_s& config;
    const PosPriceUpdate_s& update;
    POSoffs_s* offsets;
  };

  /// A price text of the product table and the record that was made from it.
  struct ConvertedPrice {
    std::string text;
    data3_s record;
    /// The sign shows the line's price and display price as they are written. When it does not,
    /// the record may be a stand-in, and so says nothing of the line's price.
    bool as_written = false;
  };

  struct Operation;
  class Configuration;
  class Detection;
  class DisplayPoll;
  class PriceUpdate;
  class Upload;

  static constexpr int usual_tries = 3;
  static constexpr std::chrono::milliseconds pause_after_queued_request{500};

  // dispatch.cpp
  static std::span<const Operation> operations();
  void run(const Operation& operation, const LiveRecords& records);
  void undo(const Operation& operation);

  /// Runs the body as an operation. False, after an error line, when it threw.
  bool run_as_operation(std::string_view name, const std::function<void()>& body);

  // requests.cpp. An operation first copies its data with `take_request`, and clears its bit with
  // `finish_request`, which leaves the bit set when a newer request was stored in between.

  template <typename Data>
  void store_request(TransmitOpBit bit, Data& slot, Data data) {
    const std::lock_guard lock(request_mutex_);
    slot = std::move(data);
    unstarted_requests_ |= bit;
    set_op(bit);
  }

  template <typename Data>
  [[nodiscard]] Data take_request(TransmitOpBit bit, const Data& slot) {
    const std::lock_guard lock(request_mutex_);
    mark_started(bit);
    return slot;
  }

  void finish_request(TransmitOpBit bit);

  /// The caller holds the request lock.
  void mark_started(TransmitOpBit bit);

  /// Counts a failed try. False when it was the last, and the count then starts again, as it does
  /// with `forget_tries`, `finish_request` and a newer stored request.
  [[nodiscard]] bool may_try_again(TransmitOpBit bit, int tries = usual_tries);
  void forget_tries(TransmitOpBit bit);

  /// Logs that a resource could not be read and requests the operation again, unless that was its
  /// last try.
  bool retry_after_failed_read(TransmitOpBit bit, std::string_view path);

  /// The oldest request of a queue, with the bit cleared.
  template <typename Request>
  [[nodiscard]] std::optional<Request> first_queued(TransmitOpBit bit,
                                                    const std::deque<Request>& queue) {
    const std::lock_guard lock(request_mutex_);
    clear_op(bit);
    return queue.empty() ? std::nullopt : std::optional(queue.front());
  }

  /// Removes that request if asked to, and sets the bit while any is left.
  template <typename Request>
  void advance_queue(TransmitOpBit bit, std::deque<Request>& queue, bool remove_first) {
    const std::lock_guard lock(request_mutex_);
    if (remove_first) {
      queue.pop_front();
      failed_tries_.erase(bit);
    }
    if (!queue.empty()) set_op(bit);
  }

  // port_list.cpp
  StatusChanges rescan_usb_ports();

  // reset.cpp
  void pv5_global_reset_all_ports();
  bool pv5_global_reset_all_networks(comm_option& port);

  // radio_settings.cpp. A step that serves a queued request is false when it is worth another try.
  void get_radio_config_msg_ui();
  void set_client_radio_config();
  void radio_set_node_identifier_from_uuid();
  bool rename_radio(const Set_Radio_Name_Data& request);
  void finish_rename_request(const Set_Radio_Name_Data& request, bool failed);

  // blanking.cpp
  void queue_blank_request(Set_Blank_State_Data request);
  void pv5_do_send_blank_command_wrapper();
  bool serve_blank_request(const Set_Blank_State_Data& request);
  bool blank_all_displays(const nusa::ModsConfigured& configured, bool blank);
  bool blank_port(comm_option& port, const nusa::ModsConfigured& configured, bool blank);
  bool blank_one_display(nusa::ModsConfigured& configured, const Set_Blank_State_Data& request);
  bool confirm_blank_state(comm_option& port, nusa::Display& display, bool blank);
  void finish_blank_request(const Set_Blank_State_Data& request, bool failed);

  // upload.cpp
  void bootload_all_ports();
  void load_fonts_all_ports();
  void send_file_all_ports(const UploadKind& kind, const std::string& path);
  void log_upload_cancel(const UploadKind& kind, std::chrono::seconds cooldown_left = {});
  std::uint8_t pv5_check_network_version(std::uint16_t minimum, bool versions);

  // configure.cpp
  void pv5_send_pending_mod_configuration_all_ports();

  // diagnostics.cpp
  void run_display_tpat();
  void pv5_send_dimming_calibration_wrapper();
  void pv5_run_test_wrapper();
  nusa::TestUpdateMsg run_pv5_test(const std::string& name, std::uint8_t pattern);

  /// The port whose radio now points at the client. After null the request either waits for another
  /// try or has been dropped.
  comm_option* reach_requested_client(TransmitOpBit bit, const std::string& client_uuid,
                                      std::string_view when_missing, const char* when_failed);

  // settings.cpp
  void pv5_send_font_style_all_ports();
  void pv5_send_frame_config_all_ports(const LiveRecords& records);
  void pv5_send_dimming_all_ports();
  bool read_setting(TransmitOpBit bit, const char* path, google::protobuf::Message& setting);
  void send_setting(TransmitOpBit bit, std::string_view command,
                    const std::function<std::uint8_t(comm_option&)>& send);

  // content_mapping.cpp
  void pv5_send_product_id_single();
  std::optional<MappingRequest> take_mapping_request();
  void finish_mapping_request(bool try_again);
  bool serve_mapping_request(const MappingRequest& request);
  void send_mapping(comm_option& port, const nusa::Display& display, const nusa::Frames& frames);

  // prices.cpp
  void update_all_prices(const LiveRecords& records);
  bool configured_port_is_missing();

  // module_status.cpp
  void pv5_get_mod_status_display();
  void net_status_get_single_mod();

  /// Reads the status of a configured display's modules and stores it. False when the display could
  /// not be reached, too many of its modules failed or the read was no longer `wanted`.
  bool poll_display(const std::string& uuid, const std::function<bool()>& wanted);

  // signal_strength.cpp
  void update_rssi_leds_all_ports();
  void update_rssi_leds(comm_option& port);
  std::uint8_t sample_rssi(comm_option& port, const std::string& client_uuid);

  // price_sync.cpp
  void GPOnPOSPriceChange(const LiveRecords& records);

  /// True while a price or a line mapping that was accepted has not reached the product table.
  [[nodiscard]] bool holds_unstored() const;

  /// Stores and publishes an update of the product table, without overwriting a change that is made
  /// meanwhile. False when it has failed for good.
  bool rewrite_products(
      const std::function<nusa::PV5Products(const nusa::PV5Products&)>& update_table);
  /// A write of the table that `is_storing` knows of while it lasts.
  std::shared_ptr<const pylon::Reply> write_own_table(const nusa::PV5Products& table,
                                                      const std::string& etag);

  Devices devices_;
  std::atomic<std::uint32_t> pending_ops_ = 0;
  std::atomic<int> operations_running_ = 0;
  Timer batch_price_timer_;

  // The request lock, which guards the members down to the next blank line.
  std::mutex request_mutex_;
  std::uint32_t unstarted_requests_ = 0;  // the bits whose stored data no operation has taken
  std::map<TransmitOpBit, int> failed_tries_;
  std::deque<Set_Blank_State_Data> blank_requests_;
  std::deque<Set_Radio_Name_Data> radio_name_requests_;
  std::deque<MappingRequest> mapping_requests_;
  nusa::ClientRadioConfigMsg client_radio_config_;
  std::string font_file_name_;
  TestPatternRequest test_pattern_request_;
  CalibrationRequest calibration_request_;
  std::string mod_status_uuid_;
  SingleModStatusRequest single_mod_status_request_;

  std::atomic<bool> upload_allowed_ = true;
  std::atomic<bool> continue_detection_ = true;
  std::atomic<bool> detection_going_ = true;  // once cancelled, false for the rest of the run
  std::atomic<bool> continue_configuration_ = false;
  std::atomic<bool> config_readdress_request_ = false;
  std::atomic<bool> address_table_built_ = false;

  // For the front-panel thread only.
  Instant last_upload_cancel_ = now();
  nusa::ModsConfigured last_configured_tree_;

  std::mutex rssi_mutex_;
  std::map<std::string, std::size_t> rssi_network_index_;  // by port: the network to sample next

  std::mutex known_ports_mutex_;
  std::vector<comm_option> known_ports_;

  // A leaf lock: the product table's check asks under the resource's lock.
  std::mutex storing_mutex_;
  std::list<nusa::PV5Products> tables_being_stored_;

  // Guarded by the sign state lock.
  std::array<ConvertedPrice, price_line_count> converted_prices_;
  std::array<std::optional<data3_s>, price_line_count> held_prices_;
  std::array<std::string, price_line_count> converted_ids_;
  std::array<bool, price_line_count> held_mappings_{};

  StatusChangeList status_changes_;
  StatusChangeList price_sync_changes_;
  // Guards the lifecycle, and the radio and the manager of `devices_` against the status thread,
  // which already runs while the front panel sets them.
  std::mutex status_list_mutex_;
  std::optional<nusa::StatusCodes> price_lifecycle_;
  std::atomic<bool> status_list_refresh_ = false;
};

/// `detection_identify_all_networks` as a step for one port, and its step for one network.
void detection_identify_all_networks_wrapper(comm_option* port, TransmitOpManager* engine,
                                             std::atomic<bool>* found);
void detection_identify_wrapper(comm_option& port, const std::shared_ptr<R3700Manager>& manager,
                                std::atomic<bool>* found);

}  // namespace pv5controller
