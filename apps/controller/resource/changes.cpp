#include "resource/changes.h"

#include <pv5controller/events.h>
#include <pv5controller/price/offsets.h>
#include <pv5controller/sign_state.h>
#include <tansy/text.h>

#include <array>
#include <vector>

#include "panel/devices.h"
#include "panel/eeprom.h"
#include "panel/pos_type.h"
#include "panel/services.h"

namespace nusa {
namespace {

using namespace pv5controller;
using panel::pos_link;

constexpr char pos_type_topic[] = "/event/posType";
constexpr char pass_phrase_mask[] = "********";

constexpr std::array<const char*, pos_type::count> pos_type_names = {
    "Manual", "Gilbarco", "Allied", "PAM1000", "Autogas", "Sapphire", "Quv", "WebAPI"};

std::vector<std::uint16_t> offset_amounts(const ProductMappingPV3& table) {
  std::vector<std::uint16_t> amounts;
  for (const Product& product : table.products()) {
    if (amounts.size() == price_line_count) break;
    const auto amount = try_offset_hundredths(product.offset());
    if (!amount) throw std::runtime_error("offset '" + product.offset() + "' is not valid");
    amounts.push_back(*amount);
  }
  return amounts;
}

}  // namespace

void log_change(const std::string& prefix, const google::protobuf::Message& value,
                LogDestination destination) {
  pv5_log(tansy::TraceLevel::verbose, prefix + value.ShortDebugString(), destination);
}

void on_font_changed(const Font& font) {
  log_change("Font changed: ", font);
  panel::engine.set_op(SendFontStyle);
}

void on_dimming_changed(const Dimming& dimming) {
  log_change("Dimming changed: ", dimming);
  panel::engine.set_op(SendDimming);
}

void on_frames_changed(const Frames& frames) {
  log_change("Frame config changed: ", frames);
  panel::engine.set_op(SendFrameConfig);
}

void on_wifi_changed(const Wifi& wifi) {
  Wifi shown;
  shown.set_ssid(wifi.ssid());
  if (!wifi.pass().empty()) shown.set_pass(pass_phrase_mask);
  const bool is_empty = wifi.ssid().empty() && wifi.pass().empty();
  log_change(is_empty ? R"(WiFi changed: ssid: "" pass: "")" : "WiFi changed: ", shown);
}

void on_pos_changed(const POS& pos) {
  const int requested = pos.price_mode();
  const auto [applied, type_in_use] = panel::change_pos_type(static_cast<std::uint8_t>(requested));
  // The image wins over the resource at the next start, which may follow a power loss.
  panel::save_eeprom_image();
  log_info(tansy::cat(pos_type_names.at(requested), ": ", requested, " (",
                      applied ? "Success" : "Failed", ")"));

  POS in_use;
  in_use.set_price_mode(type_in_use);
  if (in_use.price_mode() != requested) {
    log_warning(tansy::cat("Requested POS type ", requested,
                           " was not applied; the controller is using POS type ",
                           in_use.price_mode()));
  }
  publish_event(panel::services().publisher, pos_type_topic, in_use);
}

void on_pv3_products_changed(const ProductMappingPV3& table) {
  log_change("ProductMappingPV3 changed: ", table, LogDestination::all);
  const auto amounts = offset_amounts(table);
  const auto lock = lock_sign_state();
  for (int line = 0; line < std::ssize(amounts); ++line) {
    pos_link.offsets[line].offset = amounts[line];
    pos_link.offsets[line].offset_negative = offset_sign(table.products(line).neg_offset());
  }
}

}  // namespace nusa
