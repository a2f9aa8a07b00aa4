// The content of "eeprom.bin", and what the POS link and the module manager make of it.
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/price/price.h>
#include <tansy/files.h>

#include "panel/eeprom_image.h"
#include "targets/target.h"

namespace fuzz {
namespace {

using namespace panel;
using namespace pv5controller;

void start_pos_link(EepromImage& image) {
  POSInterface link('1', '1');
  link.init(nusa::PV5Products(), image.pos_config, image.pos_offsets);
  require(link.ValidNVPOSConfig(link.config), "the POS link starts with a valid configuration");
}

void start_manager(const EepromImage& image) {
  R3700Manager manager;
  std::vector<comm_option> ports(1);
  manager.InitR3700(ports, nullptr, nullptr, nullptr, nullptr, image.legacy);
  require(R3700Manager::VerifySolviConfig(manager.sign_config), "the dimming starts valid");

  ports[0].add_network();
  manager.price_records = manager.display_price_records = image.line_prices;
  const auto file =
      manager.FillR3700MsgFileBlock(ports[0], first_driver_address, image.pos_config, {});
  require(file.size() <= r3700::max_payload_size, "a driver's prices fit in one frame");
}

void run(std::string_view input) {
  const EepromBytes bytes = decode_eeprom_file(tansy::slurp_bytes(input));
  EepromImage image = to_eeprom_image(bytes);
  require(decode_eeprom_file(to_bytes(image)) == bytes, "a saved image loads as it was");
  for (const data3_s& record : image.line_prices) {
    require(Price(record).text().size() == blank_price_text.size(), "a price has four digits");
  }
  start_pos_link(image);
  start_manager(image);
}

Inputs seeds() {
  const std::string current = tansy::slurp(default_eeprom_image());
  return {current, current.substr(0, old_eeprom_size).replace(1, 2, "10")};
}

}  // namespace

const Target eeprom{run, seeds};

}  // namespace fuzz
