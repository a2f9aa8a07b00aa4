// The settings that hold for a whole sign: dimming, font and frames.
#include <pv5controller/clock.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/ports/window_flags.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/tenths_format.h>
#include <r3700/factories.h>
#include <support/strprintf.h>

#include <algorithm>

#include "modules/dimming_levels.h"
#include "modules/module_link.h"

namespace pv5controller {
namespace {

constexpr auto calibration_timeout = 2s;
constexpr auto store_time = 200ms;  // the modules are deaf while they store a setting

// A frame with this hold time stays until the modules are told to advance.
constexpr std::uint8_t endless_hold = 10;

constexpr std::uint8_t min_hold_code = 0x20;
constexpr std::uint8_t max_hold_code = 0x99;

std::uint8_t acknowledgement_flags(std::uint8_t code) {
  return code == exchange_code::ok ? 0 : status_flag::not_acknowledged;
}

// `send` returns the code of its acknowledged packet.
std::uint8_t send_to_chain(ModuleLink& link, const std::function<std::uint8_t()>& send) {
  std::uint8_t flags = status_flag::passthrough_failed;
  link.through_first_module([&] { flags = acknowledgement_flags(send()); });
  return flags;
}

std::uint8_t driver_type_for(TenthsFormat format) {
  constexpr std::uint8_t small_tenths = 2;
  constexpr std::uint8_t no_tenths = 6;
  if (format == TenthsFormat::small_9 || format == TenthsFormat::small_7) return small_tenths;
  return format == TenthsFormat::none ? no_tenths : 0;
}

void set_layout(data3_s& price, const nusa::Format& format) {
  const bool three_decimals = format.tenths() == "adjustable" || format.tenths() == "none";
  const auto lock = lock_sign_state();
  price.layout = three_decimals ? price_layout::three_decimals : price_layout::with_tenths;
}

std::uint8_t driver_level(std::uint8_t percent) { return percent * max_legacy_dimming_level / 100; }

std::uint16_t driver_bound(std::uint8_t percent) { return 16 * driver_level(percent) + 15; }

r3700::FrameBytes hold_times(const nusa::Frames& frames) {
  r3700::FrameBytes times{};
  for (const auto& frame : frames.frames()) {
    if (frame.number() >= 1 && frame.number() <= std::ssize(times)) {
      times[frame.number() - 1] = static_cast<std::uint8_t>(frame.hold_seconds());
    }
  }
  return times;
}

std::uint8_t driver_frame_mask(int frames_in_use, std::uint8_t hold_seconds) {
  if (hold_seconds >= endless_hold) return 1;
  return (1 << std::min<int>(frames_in_use, frame_count)) - 1;
}

std::uint8_t driver_hold_code(std::uint8_t hold_seconds) {
  return std::clamp(static_cast<std::uint8_t>(hold_seconds << 4), min_hold_code, max_hold_code);
}

}  // namespace

std::uint8_t R3700Manager::pv5_send_dimming_calibration(comm_option& port, std::uint16_t address,
                                                        std::uint16_t level) {
  ModuleLink link(*this, port);
  return send_to_chain(link, [&] {
    return link.command(r3700::create_dimming_calibration_packet(address, level),
                        calibration_timeout);
  });
}

std::uint8_t R3700Manager::pv5_send_dimming(comm_option& port, const nusa::Dimming& dimming) {
  const DimmingLevels levels(dimming);
  const bool manual = dimming.mode().starts_with('M');
  if (port.is_pv3()) {
    {
      const auto lock = lock_sign_state();
      sign_config.dimMode = manual ? 0 : 1;
      sign_config.manualLevel = driver_level(levels.level);
    }
    for (int sent = 0; sent < legacy_broadcast_count; ++sent) {
      SendCmndSetDimmingBounds(port, driver_bound(levels.maximum), driver_bound(levels.minimum));
    }
    return 0;
  }
  const auto packet_for = [&](std::uint16_t target) {
    const auto mode = manual ? r3700::DimmingMode::manual : r3700::DimmingMode::automatic;
    return r3700::create_dimming_packet(target, mode, levels.level, levels.minimum, levels.maximum);
  };
  ModuleLink link(*this, port);
  return send_to_chain(link, [&] {
    link.broadcast(packet_for(all_modules));
    return link.command(packet_for(first_module));
  });
}

std::uint8_t R3700Manager::pv5_send_font_style(comm_option& port, const nusa::Format& format,
                                               const nusa::Font& font,
                                               const nusa::PV5Products& products, data3_s& price) {
  if (port.is_pv3()) {
    set_driver_type(port.get_current_network_index(),
                    driver_type_for(to_tenths_format(format.tenths())));
    broadcast_driver_table(port);
    return 0;
  }
  set_layout(price, format);
  const auto window_flags = make_window_flags(format, products).flags;
  std::uint8_t flags = status_flag::passthrough_failed;
  if (pv5_set_grandparent_passthrough(port, true) == exchange_code::ok) {
    ModuleLink link(*this, port);
    link.broadcast(r3700::create_font_style_packet(all_modules, font.style(), window_flags));
    sleep_for(store_time);
    flags = acknowledgement_flags(
        link.command(r3700::create_font_style_packet(first_module, font.style(), window_flags)));
  }
  pv5_send_latch(port);
  idle_for(settle_time);
  pv5_set_grandparent_passthrough(port, false);
  return flags;
}

std::uint8_t R3700Manager::pv5_send_frame_config(comm_option& port, const nusa::Frames& frames,
                                                 const PosConfig_s& config,
                                                 const OffsetTable& offsets) {
  const auto times = hold_times(frames);
  nusa::pv5_log(tansy::TraceLevel::debug, "sending frame config", port);
  if (port.is_pv3()) {
    set_frame_mask(driver_frame_mask(frames.frames_size(), times[0]));
    set_frame_hold(driver_hold_code(times[0]));
    return send_legacy_frames(port, config, offsets);
  }
  ModuleLink link(*this, port);
  return send_to_chain(link, [&] {
    link.broadcast(r3700::create_frame_config_packet(all_modules, frames.frames_size(), times));
    sleep_for(store_time);
    if (times[0] == endless_hold) {
      link.broadcast(r3700::create_frame_advance_packet(all_modules));
      sleep_for(store_time);
    }
    return exchange_code::ok;
  });
}

std::uint8_t R3700Manager::send_legacy_frames(comm_option& port, const PosConfig_s& config,
                                              const OffsetTable& offsets) {
  constexpr int lines_per_sign = 5;
  const int network = port.get_current_network_index();
  if (port.is_radio()) fill_network_pv3_conversion_table(network, port);
  const auto line_map = legacy_tables().line_map;

  std::uint8_t flags = 0;
  for (int sign = 0; sign < signs_per_network; ++sign) {
    for (int line = 0; line < lines_per_sign; ++line) {
      if ((line_map.get(network, sign) >> line & 1) == 0) continue;
      if (lcd_interface_) {
        lcd_interface_->put2(strprintf("SEND- N%d S%d L%d", network + 1, sign + 1, line + 1));
      }
      const auto address = legacy_address(lines_per_sign * sign + line + 1);
      flags |= DisplayR3700Msg(port, false, address, config, offsets);
    }
  }
  return flags;
}

}  // namespace pv5controller
