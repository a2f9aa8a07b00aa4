#include <pv5controller/log/log.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/nonvol.h>
#include <pv5controller/util/utilities.h>
#include <tansy/text.h>

#include <algorithm>
#include <stdexcept>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/menu_state.h"
#include "panel/pos_type.h"
#include "panel/price_tables.h"
#include "panel/price_view.h"
#include "panel/pv3_networks.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr data3_s blank_rate{record_type::decimal, price_layout::from_ten, {0xF0, 0, 0}};
constexpr data3_s blank_price{record_type::decimal, price_layout::with_tenths, {0xF0, 0, '9'}};

template <typename Message>
Message pull_required(const std::string& path) {
  auto message = try_pull_from_nonvol<Message>(path);
  if (!message) throw std::runtime_error("Unable to read the " + path + " resource");
  return *std::move(message);
}

std::uint8_t packed_hold_time(int seconds) {
  if (seconds > 9) return hold_time::longest;
  return std::max(hold_time::shortest, DataEditInterface::GetBCD(std::max(seconds, 0) * 10));
}

void load_frames() {
  const auto frames = try_pull_from_nonvol<nusa::Frames>(resource_path::frames);
  const auto lock = lock_sign_state();
  LegacyTables& tables = eeprom.legacy.tables;
  if (frames) {
    const int count = std::min<int>(frames->frames_size(), frame_count);
    tables.frame_mask = static_cast<std::uint8_t>((1 << count) - 1);
    if (count > 0) tables.frame_hold = packed_hold_time(frames->frames(0).hold_seconds());
  }
  if (!valid_hold_time(tables.frame_hold)) tables.frame_hold = hold_time::standard;
}

void start_manager() {
  manager->eeprom_flag = copy_sign_state(eeprom.manager_flag);
  manager->InitR3700(engine.ports, gpio, keypad, lcd, serial, copy_sign_state(eeprom.legacy));
  engine.note_ports_changed();
}

void take_products(const nusa::PV5Products& products, TenthsFormat format) {
  engine.process_json_data_pv5(products, format, pos_link.config, pos_link.priceUpdate,
                               pos_link.offsets.data(), manager);
}

// The next two expect the sign state lock to be held.

void restore_rates() {
  for (data3_s& rate : eeprom.line_prices) {
    if (!valid_price(rate)) rate = blank_rate;
  }
  manager->price_records = eeprom.line_prices;
  const data3_s style{eeprom.line_prices[0].type, eeprom.line_prices[0].layout};
  pos_link.priceUpdate.rxPrice = style;
  pos_link.priceUpdate.linePrices.fill(style);
  eeprom.pos_offsets = {};
}

void restore_prices() {
  for (data3_s& price : eeprom.line_prices) {
    if (!valid_price(price) || price.layout != price_layout::with_tenths) price = blank_price;
  }
  manager->price_records = eeprom.line_prices;
  manager->display_price_records.fill(blank_price);
  pos_link.priceUpdate.rxPrice = blank_price;
  pos_link.priceUpdate.linePrices = eeprom.line_prices;
}

void restore_from_image() {
  const auto lock = lock_sign_state();
  eeprom.function == sign_function::rate_display ? restore_rates() : restore_prices();
  if (eeprom.modem_enabled > 1) eeprom.modem_enabled = 0;
  eeprom.legacy.tables.rtd_addresses = {};
  pos_link.config.pollLine = 0;
  pos_link.config.posFlags = 0;
}

}  // namespace

void verify_pos_type() {
  nusa::POS resource;
  std::string etag;
  if (!try_pull_from_nonvol(resource_path::pos, resource, &etag)) {
    return nusa::log_warning("Unable to read the /pos resource to verify the POS type");
  }
  const int type = copy_sign_state(pos_link.config.posType);
  if (resource.price_mode() == type) return;
  nusa::log_warning(tansy::cat("POS type mismatch at startup: front end POS type ",
                               resource.price_mode(), " does not match controller POS type ", type,
                               ". Updating the front end to match the controller."));
  resource.set_price_mode(type);
  // A type stored since the read was applied to the link by its callback, and must stay.
  write_data_to_nonvol(resource_path::pos, resource, etag);
}

void load_price_tables() {
  const auto products = pull_required<nusa::PV5Products>(resource_path::products);
  load_frames();
  port_selection = {};
  price_view = {};
  start_manager();

  const auto format = to_tenths_format(pull_required<nusa::Format>(resource_path::format).tenths());
  take_products(products, format);
  restore_from_image();
  start_pos_link(products);
  verify_pos_type();

  // The image gave the records their type byte; this puts the product table's prices back in them.
  // The broadcast takes them afresh, but should its read fail the sign would be sent zeros.
  take_products(products, format);
  engine.pv5_portA_backup_price_update(manager->price_records.data(),
                                       manager->display_price_records.data(), pos_link.config,
                                       pos_link.priceUpdate, pos_link.offsets.data());
  discover_pv3_radio_networks();
  pos_link.AlliedSignOn();
  engine.set_op(UpdatePrices);
}

}  // namespace panel
