// From a received packet to the line prices and the request for a sign update.
#include <pv5controller/log/log.h>
#include <pv5controller/ops/transmit_op_interface.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/price/price.h>
#include <pv5controller/sign_state.h>

#include <algorithm>
#include <utility>

#include "protocol_common.h"

namespace pv5controller {
namespace {

// The product table hands a price back in the layout of the tenths format, not in that of the POS.
bool same_price(const data3_s& held, const data3_s& received) {
  if (held.layout != received.layout) return Price(held).text() == Price(received).text();
  return held.type == received.type && held.digits[0] == received.digits[0] &&
         held.digits[1] == received.digits[1];
}

}  // namespace

bool POSInterface::NewPOSPricesReady(ITransmitOpManager& ops, data3_s* currentPrices,
                                     data3_s* newPrices, SolviConfig_s& dimming) {
  take_packet({ops, currentPrices, newPrices, dimming});
  return close_batch(ops, false);
}

bool POSInterface::TakeLastPOSPrices(ITransmitOpManager& ops, data3_s* currentPrices,
                                     data3_s* newPrices, SolviConfig_s& dimming) {
  take_packet({ops, currentPrices, newPrices, dimming});
  return close_batch(ops, true);
}

void POSInterface::take_packet(const Sign& sign) {
  auto lock = lock_sign_state();
  follow_pos_type();
  const std::uint8_t type = config.posType;
  const auto packet = std::exchange(receiver_.packet, std::nullopt);
  lock.unlock();

  if (!packet) return;
  packet_taken_.notify_all();
  process_packet(*packet, type, sign);
}

void POSInterface::process_packet(const PosPacket& packet, std::uint8_t type, const Sign& sign) {
  const bool is_price = ReadPOSPriceData(packet, type);
  if (is_price) apply_received_price(type);
  if (type == pos_type::generic) ProcessQuvPacket(packet, is_price, sign);
  if (is_price) return;
  if (type == pos_type::allied) ProcessAlliedPacket(packet);
  if (type == pos_type::autogas) ProcessAutoGasPacket(packet, sign.current_prices);
  if (type == pos_type::sapphire) ProcessSapphirePacket(packet);
}

bool POSInterface::ReadPOSPriceData(const PosPacket& packet, std::uint8_t type) {
  static constexpr std::array<bool (POSInterface::*)(const PosPacket&), pos_type::count> parsers{
      nullptr,
      &POSInterface::UpdateGSitePriceData,
      &POSInterface::UpdateAlliedPriceData,
      &POSInterface::UpdatePAM1000PriceData,
      &POSInterface::UpdateAutoGasPriceData,
      &POSInterface::UpdateSapphirePriceData,
      &POSInterface::UpdateQuvPriceData,
      nullptr};
  return type < parsers.size() && parsers[type] != nullptr && (this->*parsers[type])(packet);
}

bool POSInterface::update_price_data(std::optional<PosPrice> (*decode)(const PosPacket&, data3_s),
                                     const PosPacket& packet) {
  const auto lock = lock_sign_state();
  const auto message = decode(packet, priceUpdate.rxPrice);
  if (!message) return false;
  priceUpdate.rxPrice = message->price;
  priceUpdate.rxLine = message->line;
  priceUpdate.rxGrade = message->grade;
  priceUpdate.rxServiceType = message->service_type;
  priceUpdate.rxPriceType = message->price_type;
  return true;
}

void POSInterface::apply_received_price(std::uint8_t type) {
  auto lock = lock_sign_state();
  // After a change of type the message's numbers would name other lines.
  if (config.posType != type) return;
  std::vector<std::size_t> updated;
  for (const std::size_t line : matching_lines()) {
    if (take_price(line)) updated.push_back(line);
  }
  quiet_timer_.set(pos_internal::quiet_time);
  lock.unlock();

  for (const std::size_t line : updated) {
    nusa::log_debug("Price Line " + std::to_string(line) + " updated", nusa::LogDestination::ui);
  }
}

std::vector<std::size_t> POSInterface::matching_lines() const {
  const bool by_grade = config.posType == pos_type::allied || config.posType == pos_type::pam1000;
  std::vector<std::size_t> lines;
  for (std::size_t line = 0; line < price_line_count; ++line) {
    const bool named = by_grade ? config.grade[line] == priceUpdate.rxGrade && PriceTypeMatch(line)
                                : config.productId[line] == priceUpdate.rxLine;
    if (named && config.lineEnabled[line] != 0) lines.push_back(line);
  }
  // Self service and full service of one grade have different prices.
  const auto same_service = [this](std::size_t line) {
    return config.serviceType[line] == priceUpdate.rxServiceType;
  };
  if (config.posType == pos_type::allied && std::ranges::any_of(lines, same_service)) {
    std::erase_if(lines, std::not_fn(same_service));
  }
  return lines;
}

bool POSInterface::PriceTypeMatch(std::size_t line) const {
  return config.priceType[line] == priceUpdate.rxPriceType;
}

bool POSInterface::take_price(std::size_t line) {
  data3_s& held = priceUpdate.linePrices[line];
  // An Allied POS repeats every price in each request cycle.
  if (config.posType == pos_type::allied && same_price(held, priceUpdate.rxPrice)) return false;
  if (config.posType == pos_type::autogas) {
    config.grade[line] = priceUpdate.rxGrade;
    config.serviceType[line] = priceUpdate.rxServiceType;
    config.priceType[line] = priceUpdate.rxPriceType;
  }
  held = priceUpdate.rxPrice;
  priceUpdate.linePending[line] = true;
  priceUpdate.pricesPending = 1;
  config.set_flags(pos_flag::poll_now | pos_flag::updating);
  return true;
}

bool POSInterface::close_batch(ITransmitOpManager& ops, bool at_once) {
  {
    const auto lock = lock_sign_state();
    if (priceUpdate.pricesPending == 0) return false;
    const bool quiet = config.posType != pos_type::allied && quiet_timer_.isExpired();
    if (!at_once && !quiet && !config.any_flag(pos_flag::send_update)) return false;
    config.clear_flags(pos_flag::send_update);
    priceUpdate.pricesPending = 0;
    for (std::size_t line = 0; line < price_line_count; ++line) {
      if (std::exchange(priceUpdate.linePending[line], false)) {
        ops.hold_price(line, priceUpdate.linePrices[line]);
      }
    }
  }
  ops.set_op(UpdatePrices);
  nusa::log_debug("Sending Sign Price Updates...", nusa::LogDestination::ui);
  return true;
}

void POSInterface::PollForPOSPrices() {
  const std::uint8_t type = copy_sign_state(config.posType);
  if (type == pos_type::allied) poll_allied();
  if (type == pos_type::generic) poll_generic();
}

bool POSInterface::take_due_poll() {
  if (!config.any_flag(pos_flag::poll_now) && !poll_timer_.isExpired()) return false;
  config.clear_flags(pos_flag::poll_now);
  poll_timer_.clear();
  return true;
}

}  // namespace pv5controller
