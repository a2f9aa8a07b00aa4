// Putting the prices on current-generation displays.
#include <pv5controller/events.h>
#include <pv5controller/log/port_log.h>
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/price/price.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/nonvol.h>
#include <r3700/factories.h>
#include <r3700/price_array.h>
#include <tansy/text.h>

#include <algorithm>

#include "modules/module_link.h"

namespace pv5controller {
namespace {

using tansy::cat;
using tansy::TraceLevel;

constexpr std::size_t characters_per_line = 4;
constexpr std::uint8_t dark_character = 0xFF;

r3700::PriceArray current_prices(const R3700Manager& manager) {
  const auto lock = lock_sign_state();
  std::vector<std::uint8_t> digits;
  for (const auto& record : manager.display_price_records) {
    digits.insert(digits.end(), record.digits.begin(), record.digits.end());
  }
  auto prices = r3700::convert_bcd_to_price_array(digits);
  // It is the base price that darkens a line, not the shown one.
  std::ranges::replace(prices, dark_character, ' ');
  for (std::size_t line = 0; line < prices.size() / characters_per_line; ++line) {
    if (manager.price_records[line].digits == blank_price_digits) {
      std::fill_n(prices.begin() + line * characters_per_line, characters_per_line, dark_character);
    }
  }
  return prices;
}

// Every other final status counts as success.
std::uint8_t failure_code(WrapperStatus status) {
  switch (static_cast<int>(status)) {
    case 4:
      return 0x01;
    case 5:
      return 0x03;
    case 6:
      return 0x04;
    default:
      return exchange_code::ok;
  }
}

/// One price update of one network: a broadcast, and then each display with its acknowledgement.
class PriceRun {
 public:
  PriceRun(R3700Manager& manager, comm_option& port, int network,
           const std::shared_ptr<pylon::Publisher>& publisher)
      : manager_(manager),
        port_(port),
        network_index_(network),
        network_(port.networks[network]),
        publisher_(publisher),
        link_(manager, port),
        prices_(current_prices(manager)) {}

  std::uint8_t run() {
    if (!broadcast()) {
      announce(exchange_code::not_sent, cat("Failed to set passthrough: ", network_name()));
      return exchange_code::not_sent;
    }
    const auto configured =
        try_pull_from_nonvol<nusa::ModsConfigured>(resource_path::mods_configured)
            .value_or(nusa::ModsConfigured{});
    for (display_ = 1; display_ <= network_.get_parent_count(); ++display_) {
      uuid_ = get_display_uuid(port_, configured, display_, network_.get_client_uuid());
      update_display();
    }
    if (result_ == exchange_code::ok) publish_network_price_success(publisher_, network_name());
    return result_;
  }

 private:
  bool broadcast() {
    if (manager_.pv5_set_grandparent_passthrough(port_, true) != exchange_code::ok) return false;
    link_.broadcast(r3700::create_ostra_update_legacy_packet(prices_, 0, 0));
    manager_.idle_for(settle_time);
    manager_.pv5_send_latch(port_);
    manager_.pv5_set_grandparent_passthrough(port_, false);
    return true;
  }

  void update_display() {
    manager_.log_price_sync_change(uuid_, nusa::price_sync_pending);
    nusa::pv5_log(TraceLevel::info,
                  cat("SEND- P", port_.get_port_num(), " C",
                      network_.get_client_server_relationship(), " S", display_),
                  port_, network_index_);
    if (display_ == 1) {
      send_directly();
    } else if (!send_wrapped()) {
      send_through_first_module();
    }
    report_display();
  }

  void send_directly() {
    result_ |=
        link_.command(r3700::create_ostra_update_nusa_packet(display_, first_module, prices_, 0, 0),
                      relayed_timeout(display_), [this] { report_client_no_response(); });
  }

  // Returns false when the first module does not relay; it is then not asked again.
  bool send_wrapped() {
    if (!wrapper_works_) return false;
    const auto packet =
        r3700::create_wrapped_ostra_update_packet(display_, first_module, prices_, 0, 0);
    wrapper_works_ = link_.command(packet) == exchange_code::ok;
    if (!wrapper_works_) return false;

    const auto outcome = link_.await_wrapper([this] { report_client_no_response(); });
    result_ |= outcome.code | failure_code(outcome.status);
    if (outcome.status == WrapperStatus::busy) fail(exchange_code::no_reply);
    return true;
  }

  void send_through_first_module() {
    const auto code = link_.through_first_module([this] { send_directly(); });
    if (code != exchange_code::ok) fail(code);
    manager_.idle_for(settle_time);
  }

  void fail(std::uint8_t code) {
    result_ |= code;
    report_client_no_response();
  }

  void report_client_no_response() {
    nusa::pv5_log(TraceLevel::debug, cat("No response from client for display address: ", display_),
                  port_, network_index_, nusa::LogDestination::ui);
    record(nusa::price_update_failure);
  }

  // The result accumulates, so no display after a failed one is reported as a success.
  void report_display() {
    network_.set_price_change_error(result_ != exchange_code::ok);
    if (result_ != exchange_code::ok) {
      nusa::pv5_log(TraceLevel::debug, "Error sending prices to pv5 system", port_, network_index_);
      return;
    }
    record(nusa::ok);
    announce(0, cat("Display Success: ", network_name(), " - Display: ", display_));
  }

  void record(nusa::StatusCodes status) {
    manager_.log_status_change(uuid_, status);
    manager_.log_price_sync_change(uuid_, status);
  }

  void announce(int code, const std::string& text) {
    publish_report(publisher_, topic::price_change_status, code, text);
  }

  std::string network_name() const { return describe_network(port_, network_index_); }

  R3700Manager& manager_;
  comm_option& port_;
  const int network_index_;
  comm_option::network& network_;
  const std::shared_ptr<pylon::Publisher>& publisher_;
  ModuleLink link_;
  const r3700::PriceArray prices_;
  std::uint8_t result_ = exchange_code::ok;
  bool wrapper_works_ = true;
  int display_ = 0;
  std::string uuid_;
};

}  // namespace

std::string describe_network(const comm_option& port, int network) {
  const bool known = network >= 0 && network < std::ssize(port.networks);
  return cat("Port: ", port.get_port_num_plaintext(),
             " - Client: ", known ? port.networks[network].get_client_server_relationship() : "");
}

void publish_network_price_success(const std::shared_ptr<pylon::Publisher>& publisher,
                                   const std::string& network_name) {
  publish_report(publisher, topic::price_change_status, 0, "System Wide Success: " + network_name);
  nusa::BaseMsg done;
  done.set_status(true);
  publish_event(publisher, topic::network_price_status, done);
}

std::uint8_t R3700Manager::pv5_update_prices(comm_option& port, std::uint8_t network,
                                             const std::shared_ptr<pylon::Publisher>& publisher) {
  if (network >= port.networks.size()) return exchange_code::not_sent;
  return PriceRun(*this, port, network, publisher).run();
}

void R3700Manager::backup_pv5_price_update(comm_option& port) {
  constexpr int led_toggles = 10;
  constexpr int repeats = 3;
  ModuleLink link(*this, port);
  for (int sent = 0; sent < led_toggles; ++sent) {
    link.broadcast(r3700::create_toggle_status_leds_packet(all_modules));
    idle_for(settle_time);
  }
  const auto packet = r3700::create_ostra_update_legacy_packet(current_prices(*this), 0, 0);
  for (int sent = 0; sent < repeats; ++sent) {
    link.broadcast(packet);
    idle_for(settle_time);
    pv5_send_latch(port);
    idle_for(settle_time);
  }
}

}  // namespace pv5controller
