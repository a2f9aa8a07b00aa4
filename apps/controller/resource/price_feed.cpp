#include "resource/price_feed.h"

#include "panel/devices.h"
#include "resource/changes.h"
#include "resource/resources.h"

namespace nusa {
namespace {

using namespace pv5controller;

void push_products(const PV5Products& products, TenthsFormat format) {
  using panel::pos_link;
  panel::engine.process_json_data_pv5(products, format, pos_link.config, pos_link.priceUpdate,
                                      pos_link.offsets.data(), panel::manager);
  panel::engine.set_op(UpdatePrices | SendFontStyle);
}

}  // namespace

void PriceFeed::start_with(std::optional<PV5Products> products, std::optional<Format> format) {
  const std::lock_guard lock(mutex_);
  current_products_ = std::move(products);
  current_format_ = std::move(format);
}

void PriceFeed::on_products_changed(const std::optional<PV5Products>& products) {
  const std::lock_guard lock(mutex_);
  current_products_ = products;
  if (!products) return;
  if (!current_format_) return log_error("format is empty");
  push_products(*products, to_tenths_format(current_format_->tenths()));
  log_info("Success! - Product Configuration Saved.");
}

void PriceFeed::on_format_changed(const std::optional<Format>& format) {
  const std::lock_guard lock(mutex_);
  if (!format) {
    // A deleted format reads as its default, and later prices must still reach the sign.
    current_format_ = FormatResource::default_format();
    return;
  }
  log_change("Format changed: ", *format);
  const TenthsFormat tenths = to_tenths_format(format->tenths());
  current_format_ = format;
  if (!current_products_) return log_error("pv5_products is empty");
  push_products(*current_products_, tenths);
}

TenthsFormat PriceFeed::tenths() {
  const std::lock_guard lock(mutex_);
  return to_tenths_format(current_format_.value_or(FormatResource::default_format()).tenths());
}

}  // namespace nusa
