// From the product table to the price tables and the POS records.
#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/price/offsets.h>
#include <pv5controller/price/price.h>
#include <pv5controller/price/price_record.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/nonvol.h>

#include "ops/product_ids.h"

namespace pv5controller {
namespace {

constexpr char placeholder_price[] = "8.889";

/// The records of one line.
struct LinePrices {
  data3_s base;
  data3_s shown;
  data3_s pos;
  bool as_written;
};

LinePrices convert_prices(const nusa::Product& product, TenthsFormat format) {
  const auto base = to_price_record(product.price(), format);
  const auto shown = to_price_record(product.display_price(), format);
  if (base && shown) {
    const bool as_written = holds_price_text(*base, product.price(), format) &&
                            holds_price_text(*shown, product.display_price(), format);
    return {*base, *shown, to_pos_form(*base), as_written};
  }
  const data3_s placeholder = to_price_record(placeholder_price, format).value();
  return {placeholder, placeholder, placeholder, false};
}

}  // namespace

void TransmitOpManager::process_json_data_pv5(const nusa::PV5Products& products,
                                              const TenthsFormat& format, PosConfig_s& config,
                                              PosPriceUpdate_s& update, POSoffs_s* offsets,
                                              const std::shared_ptr<R3700Manager>& manager) {
  const auto count = std::min<std::size_t>(products.products_size(), price_line_count);
  const auto lock = lock_sign_state();
  for (std::size_t line = 0; line < count; ++line) {
    const nusa::Product& product = products.products(static_cast<int>(line));
    offsets[line] = offsets_of(product);
    // Like a held price, a held mapping ends when a table names the line's product anew.
    bool& mapping_held = held_mappings_[line];
    if (product.id() != converted_ids_[line]) mapping_held = false;
    converted_ids_[line] = product.id();
    if (!mapping_held) map_line_to_product(config, line, product);

    const LinePrices prices = convert_prices(product, format);
    // A held price ends when it is stored, or when somebody stores a newer one.
    std::optional<data3_s>& held = held_prices_[line];
    const bool repriced = product.price() != converted_prices_[line].text;
    if (held && (repriced || Price(*held).text() == Price(prices.base).text())) held.reset();

    converted_prices_[line] = {product.price(), prices.base, prices.as_written};
    manager->display_price_records[line] = prices.shown;
    if (held) continue;
    manager->price_records[line] = prices.base;
    if (!update.linePending[line]) update.linePrices[line] = prices.pos;
  }
}

void TransmitOpManager::pv5_portA_backup_price_update(data3_s* /*prices*/,
                                                      data3_s* /*display_prices*/,
                                                      PosConfig_s& config, PosPriceUpdate_s& update,
                                                      POSoffs_s* offsets) {
  run_as_operation("Start-up price broadcast", [&] {
    R3700Manager& modules = devices_.modules();
    const auto format = try_pull_from_nonvol<nusa::Format>(resource_path::format);
    const auto products = try_pull_from_nonvol<nusa::PV5Products>(resource_path::products);
    if (!format || !products) throw std::runtime_error("the prices could not be read");
    process_json_data_pv5(*products, to_tenths_format(format->tenths()), config, update, offsets,
                          devices_.r3700_manager);
    if (ports.empty()) throw std::runtime_error("there is no sign port");
    modules.backup_pv5_price_update(ports.front());
  });
}

}  // namespace pv5controller
