// Telling each module its place in the sign, and each display what to show.
#include <marrowby/mod_configuration.h>
#include <pv5controller/log/log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <r3700/factories.h>
#include <r3700/replies.h>
#include <r3700/requests.h>
#include <tansy/log.h>

#include <algorithm>

#include "modules/dimming_levels.h"
#include "modules/module_link.h"
#include "modules/stored_tree.h"

namespace pv5controller {
namespace {

using ModuleRecord = marrowby::mod_configuration_short;

std::uint16_t position_flags(int module_number, int display_number, bool backup_comms) {
  std::uint16_t flags = ModuleRecord::later_node;
  if (module_number == 1) {
    flags = display_number == 1 ? ModuleRecord::first_node_of_first_assembly
                                : ModuleRecord::first_node_of_later_assembly;
  }
  return backup_comms ? flags | ModuleRecord::backup_communications : flags;
}

void set_dimming(ModuleRecord& record, const nusa::Dimming& dimming) {
  const DimmingLevels levels(dimming);
  const auto mode =
      dimming.mode() == "M" ? r3700::DimmingMode::manual : r3700::DimmingMode::automatic;
  record.dimming_mode = static_cast<std::uint8_t>(mode);
  record.dimming_min = r3700::percent_to_16b(levels.minimum);
  record.dimming_max = r3700::percent_to_16b(levels.maximum);
  record.dimming_level = r3700::percent_to_16b(levels.level);
}

/// Sends the content of each frame to the modules of one display.
class ContentMapping {
 public:
  ContentMapping(R3700Manager& manager, comm_option& port, const nusa::Display& display,
                 std::uint8_t subtype)
      : manager_(manager), port_(port), display_(display), subtype_(subtype) {}

  bool send(int selection_count, int frames_in_use) {
    constexpr int slots = r3700::frames_per_module;
    const int count = std::min(selection_count, slots);
    bool mapped = true;
    for (int frame = 0; frame < count; ++frame) mapped &= map_frame(frame);
    if (mapped && count == frames_in_use) {
      for (int frame = count; frame < slots; ++frame) send_content(0, frame, all_modules);
    }
    return mapped;
  }

 private:
  bool map_frame(int frame) {
    if (frame >= display_.frameselect_size()) {
      nusa::log_info(tansy::cat(
          "No Modules associated with Display...no TX: ", "no selection for frame ", frame));
      return false;
    }
    const auto content = content_of(display_.frameselect(frame));
    const int last_module = display_.children_size();
    // The broadcast does the work. The answers from both ends show that the display is there.
    send_content(content, frame, all_modules);
    return send_content(content, frame, first_module) &&
           (last_module == first_module || send_content(content, frame, last_module));
  }

  std::uint8_t content_of(const nusa::FrameContent& selection) {
    if (subtype_ == nusa::price) return selection.price();
    if (subtype_ == nusa::message) return selection.message();
    nusa::log_debug("Illegal Frame Subtype...setting defaults");
    subtype_ = nusa::price;
    return 0;
  }

  bool send_content(std::uint8_t content, int frame, int target) {
    const auto address = leading_module(display_)->assyaddr();
    return !manager_.pv5_send_product_id(port_, content, subtype_, frame, address, target);
  }

  R3700Manager& manager_;
  comm_option& port_;
  const nusa::Display& display_;
  std::uint8_t subtype_;
};

}  // namespace

bool R3700Manager::pv5_send_mod_config(comm_option& port, const nusa::Display& display,
                                       const nusa::Frames& frames, const nusa::Dimming& dimming,
                                       std::uint8_t module_number, std::uint16_t module_address,
                                       std::uint8_t display_number) {
  const auto* child = node_at(display.children(), module_number - 1);
  if (!child) {
    nusa::log_error("Not enough mods in display, unable to send config");
    return false;
  }
  const auto& module = child->module();
  nusa::log_debug(module.ShortDebugString());

  ModuleRecord record;
  record.marker = 1;
  record.assembly_id = module.assyid();
  record.assembly_address = display_number;
  record.node_address = module_number;
  record.position_flags = position_flags(module_number, display_number, module.backup_comms());
  record.frame_count = frames.frames_size();
  set_dimming(record, dimming);

  const auto packet = r3700::create_set_config_packet(module_address, record);
  if (ModuleLink(*this, port).command(packet, reply_timeout * display_number) !=
      exchange_code::ok) {
    nusa::log_info(tansy::cat("Failure to configure mod ", module_address));
    return false;
  }
  nusa::log_info(tansy::cat("Mod ", module_address, " configured"));
  return true;
}

bool R3700Manager::pv5_send_product_id(comm_option& port, std::uint8_t product,
                                       std::uint8_t subtype, std::uint8_t frame,
                                       std::uint8_t address, std::uint8_t target) {
  const auto packet = r3700::create_product_id_packet(address, target, product, subtype, frame);
  return pv5_service_tx_w_retries(port, packet, relayed_timeout(address), retries_for(target)) !=
         exchange_code::ok;
}

std::uint8_t R3700Manager::pv5_send_frames(comm_option& port, std::uint8_t selection_count,
                                           std::uint8_t subtype, std::uint8_t frames_in_use,
                                           const nusa::Display& display) {
  if (!leading_module(display)) return 1;
  const bool mapped =
      port.is_pv3()
          ? map_driver(port, display)
          : ContentMapping(*this, port, display, subtype).send(selection_count, frames_in_use);
  if (!mapped) return 1;
  nusa::log_info("Frames Mapped ");
  return 0;
}

// A driver learns its price lines with the next price message; here it only gets its window slot.
bool R3700Manager::map_driver(comm_option& port, const nusa::Display& display) {
  const int network = port.get_current_network_index();
  const int linear_address = leading_module(display)->linearaddr();
  if (linear_address < 1) return false;
  const int position = linear_address - 1;
  if (!NetworkTable<drivers_per_network>::contains(network, position)) return false;

  fill_conversion_table(display, network, port);
  const auto tables = legacy_tables();
  const auto address = legacy_address(tables.pv3_address_table.get(network, position));
  set_driver_info(network, position,
                  driver_info::entry(tables.window_record.slot_of(network, address),
                                     tables.driver_info_table.get(network, position)));
  return SendCmndSelfTest(port, address, true, false, false);
}

bool R3700Manager::pv5_send_product_id_full(comm_option& port, const nusa::Frames& frames,
                                            const NodeList& displays) {
  tansy::log_info(tansy::here(), "Starting Frame Mapping");
  bool all_mapped = true;
  for (const auto& child : displays) {
    if (!child.has_display()) continue;
    const auto& display = child.display();
    if (pv5_send_frames(port, display.frameselect_size(), display.subtype(), frames.frames_size(),
                        display) != 0) {
      nusa::log_debug("Error on Product ID set...aborting for this display");
      all_mapped = false;
    }
  }
  tansy::log_info(tansy::here(), "End Frame Mapping");
  return all_mapped;
}

bool R3700Manager::pv5_send_product_id_full(comm_option& port, const nusa::Frames& frames,
                                            std::uint8_t entry_index, std::uint8_t client_index,
                                            bool from_pending) {
  tansy::log_info(tansy::here(), "Fetching Resources");
  auto tree = read_stored_tree(from_pending);
  if (!tree) return false;
  tansy::log_info(tansy::here(), " End Fetching Resources");
  tansy::log_info(tansy::here(), " End Converting JSON");
  const auto* entry = node_at(*tree, entry_index);
  if (entry && !entry->has_server()) nusa::log_debug("No Server...checking for direct");
  const auto* network = network_node(*tree, entry_index, client_index);
  return network && pv5_send_product_id_full(port, frames, children_of(*network));
}

}  // namespace pv5controller
