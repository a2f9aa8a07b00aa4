// The front-panel screen that shows which entry of the radio's table each network maps to.
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/util/utilities.h>

#include <algorithm>

namespace pv5controller {
namespace {

constexpr std::uint8_t network_position = 0;
constexpr std::uint8_t entry_position = 10;
constexpr std::uint8_t arrow_hint_position = 29;
constexpr std::uint8_t enter_hint_position = 30;
constexpr std::size_t address_characters_shown = 6;

void put_at(ILCDDisplay& lcd, std::uint8_t position, char character) {
  lcd.set_lcd_show_cursor(position);
  lcd.putch(character);
}

}  // namespace

int PV3RadioInterface::RadioDisplayAllTranslation(comm_option& port) {
  const int choices = std::max<int>(ReadNumNetworks(port), 1);
  int shown = 0;
  while (true) {
    RadioDisplayTranslation(port, static_cast<std::uint8_t>(shown));
    put_at(*lcd_interface_, arrow_hint_position, '^');
    put_at(*lcd_interface_, enter_hint_position, '<');

    keybd_interface_->get_kmen();
    if (keybd_interface_->KeyWas(key_class::leave)) return 0;
    if (keybd_interface_->KeyWas(key_class::down)) shown = (shown + 1) % choices;
    if (keybd_interface_->KeyWas(key_class::up)) shown = (shown + choices - 1) % choices;
  }
}

void PV3RadioInterface::RadioDisplayTranslation(const comm_option& port, std::uint8_t network) {
  ILCDDisplay& lcd = *lcd_interface_;
  if (network >= port.networks.size()) return lcd.put1("  NO RADIO      ");

  lcd.put1("  MAPS TO       ");
  put_at(lcd, network_position, Hex2Char(network));
  put_at(lcd, entry_position, Hex2Char(port.networks[network].get_translated_index()));
  const std::string address = port.networks[network].get_client_uuid();
  lcd.put2(address.empty() ? "MAC EMPTY" : "MAC " + address.substr(0, address_characters_shown));
}

}  // namespace pv5controller
