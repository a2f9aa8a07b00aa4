// Construction, wiring, and what the front panel shows of the link.
#include <pv5controller/panel/lcd.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/sign_state.h>

#include <charconv>
#include <numeric>

#include "protocol_common.h"
#include "util/store_interface.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t dimming_control_bit = 0x0001;

constexpr auto first_allied_request_time = 2s;
constexpr auto first_allied_cycle_time = 5s;

constexpr std::uint8_t status_position = 31;
constexpr char pending_mark = static_cast<char>(lcd_pending_mark);
constexpr char active_mark = static_cast<char>(lcd_active_mark);
constexpr char quiet_mark = 'X';

PosConfig_s graded_defaults() {
  PosConfig_s defaults;
  defaults.lineEnabled[0] = 1;
  defaults.serviceType.fill('1');
  defaults.priceType.fill('1');
  for (std::size_t line = 0; line < price_line_count; ++line) {
    defaults.grade[line] = static_cast<std::uint8_t>('1' + line % 9);
    defaults.productId[line] = static_cast<std::uint16_t>('1' + line % 8);
  }
  return defaults;
}

PosConfig_s numbered_defaults() {
  PosConfig_s defaults;
  defaults.posType = pos_type::autogas;
  defaults.lineEnabled[0] = 1;
  defaults.grade.fill('1');
  defaults.serviceType.fill('0');
  defaults.priceType.fill('0');
  std::iota(defaults.productId.begin(), defaults.productId.end(), 1);
  return defaults;
}

}  // namespace

POSInterface::POSInterface(std::uint8_t version_major, std::uint8_t version_minor)
    : defaultConfig(graded_defaults()),
      defaultConfigNumbered(numbered_defaults()),
      version_major_(static_cast<char>(version_major)),
      version_minor_(static_cast<char>(version_minor)) {
  priceUpdate.rxPrice = {record_type::decimal, price_layout::with_tenths, {}};
  quiet_timer_.clear();
}

bool POSInterface::setGPIOInterface(std::shared_ptr<IGpioInterface> gpio) {
  return store_interface(gpio_, std::move(gpio));
}

bool POSInterface::setLCDInterface(std::shared_ptr<ILCDDisplay> lcd) {
  return store_interface(lcd_, std::move(lcd));
}

bool POSInterface::setPublisher(std::shared_ptr<pylon::Publisher> publisher) {
  return store_interface(publisher_, std::move(publisher));
}

bool POSInterface::setSerialCommInterface(std::shared_ptr<ISerialComm> serial) {
  return store_interface(serial_, std::move(serial));
}

bool POSInterface::init(std::shared_ptr<IGpioInterface> gpio, std::shared_ptr<ILCDDisplay> lcd,
                        std::shared_ptr<pylon::Publisher> publisher,
                        std::shared_ptr<ISerialComm> serial) {
  setGPIOInterface(std::move(gpio));
  setLCDInterface(std::move(lcd));
  setPublisher(std::move(publisher));
  setSerialCommInterface(std::move(serial));
  return true;
}

void POSInterface::POSLCDUpdate() {
  const auto lock = lock_sign_state();
  if (config.posType == pos_type::manual) return;
  if (config.posType == pos_type::allied && config.any_flag(pos_flag::allied_startup)) {
    poll_timer_.set(first_allied_request_time);
    cycle_timer_.set(first_allied_cycle_time);
    config.pollLine = pos_internal::allied_cycle_start;
    config.posFlags = pos_flag::prices_changed;
  }
  config.clear_flags(pos_flag::await_lcd);
  if (!lcd_) return;
  const char idle_mark = quiet_timer_.isExpired() ? quiet_mark : active_mark;
  lcd_->set_lcd_show_cursor(status_position);
  lcd_->putch(priceUpdate.pricesPending != 0 ? pending_mark : idle_mark);
}

void POSInterface::LcdShowPOSLineSetup(const std::string& text, std::uint8_t line) {
  if (!lcd_) return;
  lcd_->put1("LINE");
  lcd_->putch(static_cast<char>('1' + line));
  lcd_->put2(text);
  lcd_->set_lcd_show_cursor(lcd_->get_lcd_show_cursor() - 1);
  lcd_->putch(':');
  lcd_->set_lcd_show_cursor(lcd_->get_lcd_show_cursor() + 1);
}

void POSInterface::ClearPOSCtrl() { pos_ctrl_ = 0; }

void POSInterface::SetDimmingPOSControlled() { pos_ctrl_ |= dimming_control_bit; }

void POSInterface::SetLineMappingPOSControlled(std::uint8_t line) {
  if (line < pos_internal::mappable_line_count) pos_ctrl_ |= POSMappingBit(line);
}

bool POSInterface::dimming_is_pos_mapped() const { return (pos_ctrl_ & dimming_control_bit) != 0; }

bool POSInterface::line_is_pos_mapped(std::uint8_t line) const {
  return (pos_ctrl_ & POSMappingBit(line)) != 0;
}

std::uint16_t POSInterface::POSMappingBit(std::uint8_t line) {
  return line < price_line_count ? static_cast<std::uint16_t>(2U << line) : 0;
}

bool POSInterface::ValidPriceType(std::uint8_t type) { return type == '1' || type == '2'; }

bool POSInterface::ValidPriceType(std::uint8_t type, std::uint8_t /*posType*/) {
  return ValidPriceType(type);
}

std::uint16_t POSInterface::ASCII2Int(std::string_view text, std::uint8_t base, std::uint8_t limit,
                                      std::uint8_t terminator) {
  std::uint16_t value = 0;
  for (const char& character : text.substr(0, limit)) {
    if (terminator != 0 && static_cast<std::uint8_t>(character) == terminator) break;
    if (character == ' ') continue;
    unsigned digit = 0;
    if (std::from_chars(&character, &character + 1, digit, 16).ec != std::errc()) return 0;
    value = static_cast<std::uint16_t>(value * base + digit);
  }
  return value;
}

std::string POSInterface::Int2ASCII(std::uint16_t value) {
  return value == 0 ? "" : std::to_string(value);
}

}  // namespace pv5controller
