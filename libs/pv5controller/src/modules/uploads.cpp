// The module commands of a firmware or font upload.
#include <pv5controller/clock.h>
#include <pv5controller/modules/r3700_manager.h>
#include <r3700/factories.h>
#include <r3700/requests.h>

#include "modules/timing.h"

namespace pv5controller {
namespace {

constexpr std::uint8_t block_retries = 15;
constexpr auto radio_record_pause = 300ms;  // nothing else keeps raw text from overrunning a radio
constexpr auto restart_time = 30s;

const std::string& text_to_send(const std::string& record_with_colon, const std::string& record) {
  return record.starts_with('{') ? record : record_with_colon;
}

}  // namespace

std::uint8_t R3700Manager::pv5_send_bootload_command(comm_option& port, std::uint8_t address,
                                                     std::uint16_t target,
                                                     const std::string& header, bool legacy,
                                                     bool firmware) {
  const auto packet = r3700::create_bootload_packet(address, target, header, legacy, firmware);
  flush(port);
  idle_for(settle_time);
  return pv5_service_tx_w_retries(port, packet, reply_timeout, legacy ? send_only : usual_retries);
}

std::uint8_t R3700Manager::pv5_send_fileblock(comm_option& port, std::uint16_t block_number,
                                              const std::string& record_with_colon,
                                              const std::string& record) {
  const auto& text = text_to_send(record_with_colon, record);
  if (text.size() > r3700::max_fileblock_size) return exchange_code::not_sent;
  const auto packet = r3700::create_fileblock_packet(first_module, block_number, text);
  return pv5_service_tx_w_retries_file_transfer(port, packet, reply_timeout, block_retries,
                                                block_number);
}

int R3700Manager::pv5_send_fileblock_legacy(comm_option& port, const std::string& record_with_colon,
                                            const std::string& record) {
  const auto& text = text_to_send(record_with_colon, record);
  transmit(port, text, drain_limit(text.size()));
  if (port.is_radio()) idle_for(radio_record_pause);
  return static_cast<int>(text.size());
}

void R3700Manager::bootloader_post_pv5_coms_process(comm_option& port) {
  pv5_set_passthrough(port, 0, all_modules, true, true);
  idle_for(settle_time);
  pv5_send_display_mode(port, 0, all_modules, marrowby::MTRX_Display_Mode::normal);
  idle_for(settle_time);
  pv5_set_passthrough(port, 0, all_modules, false, false);
  status_holdoff_until_ = now() + restart_time;
}

}  // namespace pv5controller
