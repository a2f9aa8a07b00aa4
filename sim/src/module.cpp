#include <sim/module.h>
#include <tansy/text.h>

#include "module_protocol.h"
#include "payload.h"

namespace sim {
namespace {

constexpr std::uint8_t calibration_mode = 254;
constexpr std::uint8_t blanked_by_command = 0x04;
constexpr std::uint8_t dark_character = 0xFF;

// Without either of these window flags a price is dd.dd, followed by fixed tenths.
constexpr std::uint16_t free_point_flags = 0x04 | 0x08;

std::uint16_t position_flags(int display, int node) {
  if (node != 1) return 0x01;
  return display == 1 ? 0x04 : 0x02;
}

ModuleRecord record_in(const Bytes& payload) {
  const auto byte = [&](int offset) { return byte_at(payload, body_offset + offset); };
  const auto word = [&](int offset) { return word_at(payload, body_offset + offset); };
  return {byte(0), byte(1), word(2),  byte(4),  byte(5), word(6),
          byte(8), byte(9), word(10), word(12), word(14)};
}

// The part of the record that both replies carry alike.
void write_settings(Writer& writer, const ModuleRecord& record) {
  writer.word(record.position_flags).byte(record.frame_count).byte(record.dimming_mode);
  writer.word(record.dimming_min).word(record.dimming_max).word(record.dimming_level);
}

Prices prices_at(const Bytes& payload, std::size_t offset) {
  Prices prices{};
  for (auto& character : prices) character = byte_at(payload, offset++);
  return prices;
}

void set_dimming(Module& module, const Bytes& payload) {
  if (byte_at(payload, 1) == calibration_mode) {
    module.calibration = byte_at(payload, 6);
    return;
  }
  module.record.dimming_mode = byte_at(payload, 1);
  module.record.dimming_level = word_at(payload, 6);
  module.record.dimming_min = word_at(payload, 8);
  module.record.dimming_max = word_at(payload, 10);
}

void set_content(Module& module, const Bytes& payload) {
  auto& window = module.windows[byte_at(payload, 5) >> 6];
  window.content = byte_at(payload, 4);
  window.kind = byte_at(payload, 5) & 0x3F;
}

void set_font(Module& module, const Bytes& payload) {
  for (auto& window : module.windows) {
    window.font_style = byte_at(payload, 4);
    window.flags = static_cast<std::uint16_t>(byte_at(payload, 5) << 8 | byte_at(payload, 6));
  }
}

void set_frames(Module& module, const Bytes& payload) {
  module.record.frame_count = byte_at(payload, 5);
  std::size_t offset = 6;
  for (auto& window : module.windows) window.hold_seconds = byte_at(payload, offset++);
}

}  // namespace

Module::Module(int linear_address, int display, int node)
    : linear_address(linear_address), display(display), node(node) {
  record.assembly_address = display;
  record.node_address = node;
  record.position_flags = position_flags(display, node);
  windows.front().content = display - 1;
}

bool Module::apply(const Bytes& payload) {
  using namespace module_command;
  switch (byte_at(payload, 0)) {
    case set_configuration:
      record = record_in(payload);
      return true;
    case blank:
      blanked = byte_at(payload, body_offset) == 0;
      return true;
    case module_command::test_pattern:
      test_pattern = byte_at(payload, body_offset);
      return true;
    case module_command::display_mode:
      display_mode = byte_at(payload, body_offset);
      return true;
    case reset:
      display_mode = normal_mode;
      test_pattern = 0;
      return true;
    case store_prices:
      received_prices = prices_at(payload, 2);
      return true;
    case show_prices:
      received_prices = prices_at(payload, body_offset);
      [[fallthrough]];
    case latch:
      shown_prices = received_prices;
      return true;
    case content:
      set_content(*this, payload);
      return true;
    case font_style:
      set_font(*this, payload);
      return true;
    case dimming:
      set_dimming(*this, payload);
      return true;
    case frames:
      set_frames(*this, payload);
      return true;
    case advance_frame:
      ++frame_advances;
      return true;
    case toggle_leds:
      ++led_toggles;
      return true;
    default:
      return false;
  }
}

Bytes Module::status_reply() const {
  Writer reply;
  reply.byte(module_command::get_status).byte(0).word(linear_address);
  reply.word(hardware_id).word(firmware_revision).byte(font_revision).byte(record.marker);
  reply.byte(record.assembly_id).word(record.assembly_address).byte(record.node_address);
  write_settings(reply, record);
  for (const auto& window : windows) reply.byte(window.font_style);
  for (const auto& window : windows) reply.word(window.flags);
  for (const auto& window : windows) reply.byte(window.kind);
  for (const auto& window : windows) reply.byte(window.content);
  for (const auto& window : windows) reply.byte(window.hold_seconds);
  for (const auto& window : windows) reply.bytes(window.text);
  reply.word(light_level).word(record.dimming_level).word(kelvin).byte(0).byte(calibration);
  reply.byte(blanked ? blanked_by_command : 0).byte(0).word(error_flags);
  return reply.done();
}

Bytes Module::configuration_reply() const {
  Writer reply;
  reply.byte(module_command::get_configuration).byte(0).word(linear_address);
  reply.word(hardware_id).word(0).word(firmware_revision).byte(font_revision);
  reply.byte(record.marker).byte(record.assembly_id).word(record.assembly_address);
  reply.byte(record.node_address).byte(record.reserved);
  write_settings(reply, record);
  for (const auto& window : windows) {
    reply.byte(1).bytes(Bytes(8));  // the marker and the dimensions
    reply.byte(window.font_style).word(window.flags).byte(window.kind).byte(window.content);
    reply.byte(window.hold_seconds).bytes(window.text);
  }
  return reply.done();
}

std::string Module::shown(int frame) const {
  constexpr std::size_t digits = 4;
  const auto& window = windows.at(frame);
  if (blanked) return {};
  if (window.kind != 0) return tansy::cat("message ", window.content);

  const std::size_t offset = window.content * digits;
  if (offset >= shown_prices.size()) return {};
  if (shown_prices[offset] == 0 || shown_prices[offset] == dark_character) return {};

  std::string text(&shown_prices[offset], &shown_prices[offset] + digits);
  const bool free_point = (window.flags & free_point_flags) != 0;
  const std::size_t point = free_point ? window.flags >> 12 : 2;
  if (point < digits) text.insert(point, ".");
  if (!free_point && text.front() == '0') text.erase(0, 1);
  return tansy::trim(text);
}

}  // namespace sim
