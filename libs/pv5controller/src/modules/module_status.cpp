#include <pv5controller/clock.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/util/utilities.h>
#include <r3700/factories.h>
#include <r3700/replies.h>
#include <support/strprintf.h>

#include <algorithm>

#include "modules/module_link.h"

namespace pv5controller {
namespace {

using StatusReply = r3700::get_status_response_payload;

std::optional<std::string> ask_directly(ModuleLink& link, std::uint16_t target) {
  return link.ask(r3700::create_get_status_packet(target), relayed_timeout(target));
}

std::optional<std::string> read_status(R3700Manager& manager, comm_option& port,
                                       std::uint16_t target) {
  ModuleLink link(manager, port);
  if (target == first_module) return ask_directly(link, target);

  std::optional<std::string> reply;
  if (link.command(r3700::create_wrapped_get_status_packet(0, target)) == exchange_code::ok) {
    auto outcome = link.await_wrapper();
    if (outcome.status == WrapperStatus::done) reply = std::move(outcome.inner_reply);
  } else {
    link.through_first_module([&] { reply = ask_directly(link, target); });
    manager.idle_for(settle_time);
  }
  return reply;
}

// One string that is not UTF-8 would make the whole tree unreadable.
std::string to_field_text(std::span<const std::uint8_t> bytes) {
  std::string text(bytes.begin(), bytes.end());
  if (!is_utf8(text)) {
    std::ranges::replace_if(
        text, [](std::uint8_t byte) { return byte >= 0x80; }, '?');
  }
  return text;
}

void fill_frames(const StatusReply& reply, nusa::GetStatusModule& status) {
  status.clear_frameconfig();
  const auto count = std::min<std::size_t>(reply.frame_count, r3700::frames_per_module);
  for (std::size_t index = 0; index < count; ++index) {
    auto& frame = *status.add_frameconfig();
    frame.set_fontstyle(reply.font_style[index] + 1);
    frame.set_windowflags(reply.window_flags[index]);
    frame.set_windowtype(static_cast<nusa::DisplaySubtypes>(reply.window_type[index]));
    frame.set_productidlookup(reply.product_id_lookup[index]);
    frame.set_frameholdtime(reply.frame_hold_time[index]);
    frame.set_productidstring(to_field_text(reply.product_id_text[index]));
  }
}

void fill_dimming(const StatusReply& reply, nusa::DimmingValues& dimming) {
  dimming.set_dimmingmode(reply.dimming_mode);
  dimming.set_minimumdimming(reply.minimum_dimming);
  dimming.set_maximumdimming(reply.maximum_dimming);
  dimming.set_manualdimming(reply.manual_dimming);
  dimming.set_currentdimming(reply.current_dimming);
  dimming.set_dimmingcalibration(reply.dimming_calibration);
}

void fill_status(const StatusReply& reply, nusa::GetStatusModule& status) {
  status.set_statusretrieved(true);
  status.set_linearaddr(reply.linear_address);
  status.set_hwid(strprintf("0x%x", reply.hardware_id));
  status.set_fwrev(reply.firmware_revision);
  status.set_fontrev(reply.font_revision);
  status.set_configrev(reply.configuration_revision);
  status.set_assyid(reply.assembly_id);
  status.set_assyaddr(reply.assembly_address);
  status.set_nodeaddr(reply.node_address);
  status.set_permissionflags(reply.permission_flags);
  status.set_framecount(reply.frame_count);
  status.set_lightsensorlvl(reply.light_sensor_level);
  status.set_tempkelvin(reply.temperature_kelvin);
  status.set_signaldirection(reply.signal_direction);
  status.set_blankdisplayflags(reply.blank_display_flags);
  status.set_com1device(reply.com1_device);
  status.set_errorflags(reply.error_flags);
  fill_dimming(reply, *status.mutable_dimmingconfig());
  fill_frames(reply, status);
}

}  // namespace

bool R3700Manager::pv5_get_mod_status(comm_option& port, nusa::Module* module) {
  if (now() < status_holdoff_until_.load()) return true;
  const auto reply = read_status(*this, port, static_cast<std::uint16_t>(module->linearaddr()));
  if (!reply) return false;
  module->set_status(nusa::ok);
  fill_status(StatusReply(*reply), *module->mutable_extstatus());
  return true;
}

}  // namespace pv5controller
