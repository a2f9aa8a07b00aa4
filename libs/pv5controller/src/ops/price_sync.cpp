// From the price tables and the POS records back to the product table.
#include <google/protobuf/util/message_differencer.h>
#include <pv5controller/events.h>
#include <pv5controller/log/log.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/price/offsets.h>
#include <pv5controller/price/price.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>
#include <support/scope_guard.h>
#include <tansy/text.h>

#include <algorithm>
#include <functional>

#include "ops/guarded.h"
#include "ops/pos_snapshot.h"
#include "ops/product_ids.h"

namespace pv5controller {
namespace {

constexpr int product_count = 12;

/// A record without one of the three price layouts is read as the POS's own prices are.
Price price_of(data3_s record, const PosPriceUpdate_s& update) {
  using namespace price_layout;
  if (record.layout != with_tenths && record.layout != from_ten &&
      record.layout != three_decimals) {
    record.layout = has_tenths_byte(update.rxPrice.layout) ? with_tenths : three_decimals;
  }
  return Price(record);
}

bool same_digits(const data3_s& one, const data3_s& other) {
  return one.layout == other.layout && to_pos_form(one).digits == to_pos_form(other).digits;
}

void set_offsets(nusa::Product& product, const POSoffs_s& offsets) {
  product.set_offset(offset_text(offsets.offset));
  product.set_neg_offset(offsets.offset_negative != 0);
  product.set_pct_offset(std::to_string(offsets.percent));
  product.set_neg_pct_offset(offsets.percent_negative != 0);
}

/// What becomes of the price texts of a line.
enum class Texts {
  from_price,  ///< the price has changed: both texts are written from its digits
  /// The price has not changed: its text may say more than its digits, such as that the last one
  /// is blank.
  keep_price,
  /// The sign does not show the stored texts as they are written, so their digits are no price
  /// from which to make another text.
  keep_both,
};

/// The stored product of a line, or an empty one, brought up to date.
nusa::Product updated_product(nusa::Product product, int line, const PosSnapshot& pos,
                              const Price& price, Texts texts) {
  const std::string stored_id = product.id();
  identify_product(pos.config, line, product);
  if (product.id() != stored_id) product.set_name(tansy::cat("Product ", line));
  set_offsets(product, pos.offsets[line]);

  if (texts == Texts::from_price) product.set_price(price.text());
  // A line without a price text has nothing to show in its place: its digits read 0.00.
  if (texts == Texts::keep_both || product.price().empty()) return product;
  const Price shown =
      takes_offsets(pos.config, line) ? price.with_offsets(pos.offsets[line]) : price;
  product.set_display_price(shown == price ? product.price() : shown.text());
  return product;
}

}  // namespace

void TransmitOpManager::GPOnPOSPriceChange(const LiveRecords& records) {
  clear_op(PosPriceChange);
  sync_front_end_prices(records.prices, records.display_prices, records.config, records.update,
                        records.offsets);
}

void TransmitOpManager::hold_price(std::size_t line, const data3_s& price) {
  const auto lock = lock_sign_state();
  held_prices_.at(line) = price;
}

void TransmitOpManager::hold_mapping(std::size_t line) {
  const auto lock = lock_sign_state();
  held_mappings_.at(line) = true;
}

bool TransmitOpManager::holds_unstored() const {
  const auto lock = lock_sign_state();
  return std::ranges::any_of(held_prices_, [](const auto& price) { return price.has_value(); }) ||
         std::ranges::any_of(held_mappings_, std::identity());
}

// Both tables are left alone: the product table's change callback fills them.
void TransmitOpManager::sync_front_end_prices(data3_s* prices, data3_s* /*display_prices*/,
                                              const PosConfig_s& config,
                                              const PosPriceUpdate_s& update, POSoffs_s* offsets) {
  const auto update_table = [&](const nusa::PV5Products& stored) {
    const auto lock = lock_sign_state();
    const PosSnapshot pos(config, update, offsets);
    nusa::PV5Products table;
    table.set_schema_version(stored.schema_version());
    for (int line = 0; line < product_count; ++line) {
      const bool is_stored = line < stored.products_size();
      const nusa::Product product = is_stored ? stored.products(line) : nusa::Product();
      const ConvertedPrice& converted = converted_prices_[line];
      const bool unchanged = is_stored && converted.text == product.price() &&
                             same_digits(converted.record, prices[line]);
      const Texts texts = !unchanged             ? Texts::from_price
                          : converted.as_written ? Texts::keep_price
                                                 : Texts::keep_both;
      *table.add_products() =
          updated_product(product, line, pos, price_of(prices[line], pos.update), texts);
    }
    return table;
  };
  const bool failed =
      !guarded("Price synchronisation", [&] { return rewrite_products(update_table); });
  const auto lock = lock_sign_state();
  if (failed) {
    log_price_lifecycle(nusa::price_update_failure);
    // The price update reports what is held as a failure, and each of its retries stores it anew.
    if (holds_unstored() && !config.any_flag(pos_flag::update_failed)) set_op(UpdatePrices);
  } else if (!op_set(PosPriceChange)) {
    held_prices_ = {};
    held_mappings_ = {};
  }
}

bool TransmitOpManager::rewrite_products(
    const std::function<nusa::PV5Products(const nusa::PV5Products&)>& update_table) {
  for (int tries_left = usual_tries - 1;; --tries_left) {
    nusa::PV5Products stored;
    std::string etag;
    if (!try_pull_from_nonvol(resource_path::products, stored, &etag)) {
      return retry_after_failed_read(PosPriceChange, resource_path::products);
    }
    forget_tries(PosPriceChange);

    const nusa::PV5Products table = update_table(stored);
    const auto reply = write_own_table(table, etag);
    if (reply->status() == pylon::PreconditionFailed && tries_left > 0) continue;
    if (reply->bad()) {
      nusa::log_error("Unable to store the new prices: " + reply->status_message());
      return false;
    }
    if (devices_.publisher) nusa::log_info("Syncing PV5 Products");
    publish_event(devices_.publisher, topic::products, table);
    return true;
  }
}

std::shared_ptr<const pylon::Reply> TransmitOpManager::write_own_table(
    const nusa::PV5Products& table, const std::string& etag) {
  const auto entry = [&] {
    const std::lock_guard lock(storing_mutex_);
    return tables_being_stored_.insert(tables_being_stored_.end(), table);
  }();
  SCOPE_EXIT {
    const std::lock_guard lock(storing_mutex_);
    tables_being_stored_.erase(entry);
  };
  return write_data_to_nonvol(resource_path::products, table, etag);
}

bool TransmitOpManager::is_storing(const nusa::PV5Products& table) {
  const std::lock_guard lock(storing_mutex_);
  return std::ranges::any_of(tables_being_stored_, [&](const nusa::PV5Products& own) {
    return google::protobuf::util::MessageDifferencer::Equals(own, table);
  });
}

}  // namespace pv5controller
