#include "resource/resources.h"

#include <pv5controller/log/log.h>
#include <pv5controller/ports/window_flags.h>
#include <pv5controller/price/price_record.h>
#include <pv5controller/records.h>
#include <pv5controller/util/tenths_format.h>
#include <support/strprintf.h>
#include <tansy/parse.h>
#include <tansy/text.h>

#include <algorithm>
#include <array>

#include "resource/changes.h"

namespace nusa {
namespace {

constexpr std::array<std::string_view, 2> dimming_modes = {"A", "M"};
constexpr int default_product_count = 12;
constexpr char default_price[] = "8.889";

/// A ValidateException is answered with 400, any other error with 500.
template <typename Error = pylon::ValidateException>
[[noreturn]] void refuse(const std::string& reason, const LogProvider& provider = nullptr) {
  pv5_log(tansy::TraceLevel::error, reason, LogDestination::all, provider);
  throw Error(reason);
}

template <typename Error = pylon::ValidateException>
void require(bool condition, const std::string& reason, const LogProvider& provider = nullptr) {
  if (!condition) refuse<Error>(reason, provider);
}

void validate_dimming(const Dimming& dimming, const pylon::ProtoParams<Dimming>&) {
  require(std::ranges::count(dimming_modes, dimming.mode()) > 0,
          dimming.mode() + " is not mapped to a DimmingMode");
  require<std::runtime_error>(std::min({dimming.level(), dimming.min(), dimming.max()}) >= 0,
                              "dimming value must be non-negative");
  require<std::runtime_error>(dimming.min() <= dimming.max(), "min cannot exceed max");
}

/// How the texts of a changed product table are judged.
struct PriceCheck {
  pv5controller::TenthsFormat format;
  /// The characters of every line before the point, as the new table's first line sets them.
  std::size_t point;
  /// The stored table had the point elsewhere, so its numbers no longer show as they did.
  bool point_moved;
  /// The controller stores the texts that its records give, whatever the sign makes of them.
  bool own;
  LogProvider provider;

  [[nodiscard]] std::string where_the_point_is() const {
    if (!pv5controller::has_free_point(format)) return "";
    return tansy::cat(": line 1 puts the point after ", point, point == 1 ? " digit" : " digits");
  }
};

/// Refuses a price that the sign would not show as it is written, or only logs it for a table of
/// the controller's own. A text that the stored line already holds in the same field is no change,
/// unless the point moved under it: a client sends back the lines that it leaves alone, and the
/// stored file may hold any text.
void validate_prices(int line, const Product& product, const Product* stored, bool stored_shown,
                     const PriceCheck& check) {
  const std::string place = tansy::cat("line ", line, ": ");
  const auto check_text = [&](const char* field, const std::string& text, const std::string* held) {
    const bool kept =
        held && text == *held && !(check.point_moved && pv5controller::is_number_text(text));
    if (kept || pv5controller::is_price_text(text, check.format, check.point)) return;
    const std::string subject = tansy::cat(place, field, " '", text, "'");
    if (check.own) {
      const auto shown = pv5controller::shown_price_text(text, check.format, check.point);
      return pv5_log(tansy::TraceLevel::warning,
                     shown ? tansy::cat(subject, " shows on the sign as '", *shown, "'")
                           : subject + " cannot be shown on the sign",
                     LogDestination::all, check.provider);
    }
    refuse(
        tansy::cat(subject, " is not a price that the sign can show", check.where_the_point_is()),
        check.provider);
  };
  // Only the display price is drawn, so of a table of the controller's own it alone is told.
  if (!check.own) check_text("price", product.price(), stored ? &stored->price() : nullptr);
  check_text("displayPrice", product.display_price(), stored ? &stored->display_price() : nullptr);
  require(!product.enabled() || !product.display_price().empty() ||
              (stored_shown && stored->display_price().empty()),
          place + "displayPrice is missing on an enabled line", check.provider);
}

PriceCheck price_check(const PV5Products& table, const pylon::ProtoParams<PV5Products>& params,
                       const PriceSources& sources) {
  const pv5controller::TenthsFormat format = sources.tenths();
  const std::string tenths = pv5controller::to_tenths_value(format);
  const std::size_t point = pv5controller::decimal_point_offset(tenths, table);
  const auto& stored = params.current;
  return {format, point, stored && pv5controller::decimal_point_offset(tenths, *stored) != point,
          sources.is_own(table), params.provider};
}

void validate_products(const PV5Products& table, const pylon::ProtoParams<PV5Products>& params,
                       const PriceSources& sources) {
  require(!table.products().empty(), "at least one price required", params.provider);
  for (const Product& product : table.products()) {
    const std::string& id = product.id();
    std::uint16_t number = 0;
    require(!id.empty(), "product id cannot be empty", params.provider);
    require(id == no_product_id || tansy::try_parse(id, &number),
            "product id string '" + id + "' is not a number", params.provider);
  }
  // A stored file loads whatever its prices say.
  if (!params.is_change) return;
  const auto& current = params.current;
  const PriceCheck check = price_check(table, params, sources);
  for (int line = 0; line < table.products_size(); ++line) {
    const bool is_stored = current && line < current->products_size();
    const Product* stored = is_stored ? &current->products(line) : nullptr;
    // Before lines had an enabled flag, every line was shown.
    const bool stored_shown = stored && (stored->enabled() || current->schema_version() == 0);
    validate_prices(line + 1, table.products(line), stored, stored_shown, check);
  }
}

void validate_pos(const POS& pos, const pylon::ProtoParams<POS>& params) {
  const int mode = pos.price_mode();
  require(mode >= 0 && std::cmp_less(mode, pv5controller::pos_type::count),
          tansy::cat("POS type ", mode, " is not valid"), params.provider);
}

// The front panel cannot start with a format that it does not know.
void validate_format(const Format& format, const pylon::ProtoParams<Format>& params) {
  if (!params.is_change) std::ignore = pv5controller::to_tenths_format(format.tenths());
}

Product numbered_product(int number) {
  Product product;
  product.set_id(strprintf("%04d", number));
  product.set_name(tansy::cat("Product ", number));
  product.set_offset("0.00");
  return product;
}

PV5Products default_products() {
  PV5Products table;
  table.set_schema_version(products_schema_version);
  for (int number = 1; number <= default_product_count; ++number) {
    Product& product = *table.add_products() = numbered_product(number);
    product.set_pct_offset("0");
    product.set_price(default_price);
    product.set_display_price(default_price);
    product.set_pay_type("1");
    product.set_service_type("1");
    product.set_enabled(true);
  }
  return table;
}

ProductMappingPV3 default_pv3_products() {
  ProductMappingPV3 table;
  for (int number = 1; number <= int{pv5controller::price_line_count}; ++number) {
    *table.add_products() = numbered_product(number);
  }
  return table;
}

Dimming default_dimming() {
  Dimming dimming;
  dimming.set_mode("A");
  dimming.set_level(10);
  dimming.set_min(1);
  dimming.set_max(100);
  return dimming;
}

Font default_font() {
  Font font;
  font.set_style(Font::Digital);
  return font;
}

Frames default_frames() {
  Frames frames;
  frames.add_frames()->set_hold_seconds(5);
  return frames;
}

}  // namespace

DimmingResource::DimmingResource(const std::string& name, OnChange on_change)
    : SignResource(name, std::move(on_change), default_dimming(), validate_dimming) {}

PV5ProductsResource::PV5ProductsResource(const std::string& name, OnChange on_change,
                                         PriceSources sources)
    : SignResource(name, std::move(on_change), default_products(),
                   [sources = std::move(sources)](const auto& table, const auto& params) {
                     validate_products(table, params, sources);
                   }) {}

FontResource::FontResource(const std::string& name, OnChange on_change)
    : SignResource(name, std::move(on_change), default_font()) {}

FormatResource::FormatResource(const std::string& name, OnChange on_change)
    : SignResource(name, std::move(on_change), default_format(), validate_format) {}

Format FormatResource::default_format() {
  Format format;
  format.set_tenths(pv5controller::to_tenths_value(pv5controller::TenthsFormat::nine_tenths));
  return format;
}

FramesResource::FramesResource(const std::string& name, OnChange on_change)
    : SignResource(name, std::move(on_change), default_frames()) {}

ProductMappingPV3Resource::ProductMappingPV3Resource(const std::string& name)
    : SignResource(name, when_stored(on_pv3_products_changed), default_pv3_products()) {}

PosResource::PosResource(const std::string& name)
    : SignResource(name, when_stored(on_pos_changed), {}, validate_pos) {}

WifiResource::WifiResource(const std::string& name)
    : SignResource(name, when_stored(on_wifi_changed)) {}

void log_stored_value(const google::protobuf::Message& value) {
  log_change("", value, LogDestination::all);
}

}  // namespace nusa
