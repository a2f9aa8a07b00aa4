#include <pv5controller/log/log.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <tansy/text.h>

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto batch_price_delay = 5s;

}  // namespace

bool TransmitOpManager::op_set(std::uint32_t bits) { return (pending_ops_ & bits) != 0; }
bool TransmitOpManager::any_op_set() { return pending_ops_ != 0; }
void TransmitOpManager::set_op(std::uint32_t bits) { pending_ops_ |= bits; }
void TransmitOpManager::clear_op(std::uint32_t bits) { pending_ops_ &= ~bits; }

void TransmitOpManager::mark_started(TransmitOpBit bit) {
  if ((unstarted_requests_ & bit) != 0) failed_tries_.erase(bit);
  unstarted_requests_ &= ~bit;
}

void TransmitOpManager::finish_request(TransmitOpBit bit) {
  const std::lock_guard lock(request_mutex_);
  failed_tries_.erase(bit);
  if ((unstarted_requests_ & bit) == 0) clear_op(bit);
}

bool TransmitOpManager::may_try_again(TransmitOpBit bit, int tries) {
  const std::lock_guard lock(request_mutex_);
  if (++failed_tries_[bit] < tries) return true;
  failed_tries_.erase(bit);
  return false;
}

void TransmitOpManager::forget_tries(TransmitOpBit bit) {
  const std::lock_guard lock(request_mutex_);
  failed_tries_.erase(bit);
}

bool TransmitOpManager::retry_after_failed_read(TransmitOpBit bit, std::string_view path) {
  const bool again = may_try_again(bit);
  nusa::log_error(tansy::cat("Unable to read ", path, again ? ", trying again" : ", giving up"));
  if (again) set_op(bit);
  return again;
}

void TransmitOpManager::get_configure_digi_radio_transmit_ops() { set_op(GetRadioConfig); }

void TransmitOpManager::configure_digi_radio_transmit_ops(
    const nusa::ClientRadioConfigMsg& config) {
  store_request(SetRadioConfig, client_radio_config_, config);
}

void TransmitOpManager::start_mod_fw_upload() {
  upload_allowed_ = true;
  set_op(BootloadModules);
}

void TransmitOpManager::configure_font_file_transmit_ops(const std::string& font_file) {
  upload_allowed_ = true;
  store_request(LoadFonts, font_file_name_, font_file);
}

void TransmitOpManager::cancel_mod_upload() { upload_allowed_ = false; }

void TransmitOpManager::cancel_detect_displays() {
  const std::lock_guard lock(request_mutex_);
  continue_detection_ = false;
  detection_going_ = false;
}

void TransmitOpManager::continue_detect_displays() { continue_detection_ = true; }
void TransmitOpManager::cancel_configure_networks() { continue_configuration_ = false; }
void TransmitOpManager::continue_configure_networks() { continue_configuration_ = true; }

void TransmitOpManager::configure_network(bool readdress) {
  const std::lock_guard lock(request_mutex_);
  continue_configure_networks();
  config_readdress_request_ = readdress;
  set_op(ConfigureModules);
}

bool TransmitOpManager::consume_config_readdress_request() {
  return config_readdress_request_.exchange(false);
}

void TransmitOpManager::configure_display_tpat_transmit_ops(std::uint8_t pattern,
                                                            std::uint8_t layer1_address,
                                                            const std::string& client_uuid) {
  store_request(DisplayTestPattern, test_pattern_request_, {pattern, layer1_address, client_uuid});
}

void TransmitOpManager::configure_mod_cal_transmit_ops(std::uint16_t address, std::uint16_t value,
                                                       const std::string& client_uuid) {
  store_request(DimmingCalibration, calibration_request_, {address, value, client_uuid});
}

void TransmitOpManager::configure_get_mod_status_transmit_ops(const std::string& display_uuid) {
  store_request(GetModStatus, mod_status_uuid_, display_uuid);
}

void TransmitOpManager::cancel_get_mod_status() {
  const std::lock_guard lock(request_mutex_);
  unstarted_requests_ &= ~GetModStatus;
  clear_op(GetModStatus);
}

void TransmitOpManager::configure_get_net_status_transmit_ops(nusa::Module* module,
                                                              const std::string& port_num,
                                                              int network) {
  store_request(GetSingleModStatus, single_mod_status_request_, {module, port_num, network});
}

bool TransmitOpManager::withdraw_net_status_request() {
  const std::lock_guard lock(request_mutex_);
  const bool started = (unstarted_requests_ & GetSingleModStatus) == 0;
  if (started && op_set(GetSingleModStatus)) return false;
  single_mod_status_request_ = {};
  unstarted_requests_ &= ~GetSingleModStatus;
  clear_op(GetSingleModStatus);
  return true;
}

void TransmitOpManager::reset_batch_price_send_timer() {
  batch_price_timer_.set(batch_price_delay);
}

}  // namespace pv5controller
