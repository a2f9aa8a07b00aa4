#include <pv5controller/price/price.h>
#include <pv5controller/price/price_record.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/tenths_format.h>
#include <test_support/manager_rig.h>

namespace pv5controller::test {

ManagerRig::ManagerRig() {
  lcd->init();
  manager->setGPIOInterface(gpio);
  manager->setKeybdInterface(keypad);
  manager->setLCDInterface(lcd);
  manager->setSerialCommInterface(serial);
}

void ManagerRig::set_prices(const std::vector<std::string>& prices, const std::string& tenths) {
  const auto lock = lock_sign_state();
  for (std::size_t line = 0; line < price_line_count; ++line) {
    const auto text = line < prices.size() ? prices[line] : std::string(blank_price_text);
    manager->price_records[line] = to_price_record(text, to_tenths_format(tenths)).value();
  }
  manager->display_price_records = manager->price_records;
}

}  // namespace pv5controller::test
