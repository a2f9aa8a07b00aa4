#include "ops/product_ids.h"

#include <pv5controller/util/price_text.h>
#include <support/strprintf.h>
#include <tansy/parse.h>

namespace pv5controller {
namespace {

constexpr char no_product[] = "none";
constexpr char default_type = '1';

bool names_grades(const PosConfig_s& config) {
  return config.posType == pos_type::allied || config.posType == pos_type::pam1000;
}

std::uint8_t type_code(const std::string& text) { return value_or_default(text, default_type)[0]; }

std::string character(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }

// Sapphire counts its products from 0, and the record keeps 0 for a line without one.
std::uint16_t product_number(const PosConfig_s& config, const std::string& id) {
  if (config.posType == pos_type::gsite) return static_cast<std::uint8_t>(id[0]);
  int number = 0;
  if (!tansy::try_parse_prefix(id, &number)) number = 0;
  return static_cast<std::uint16_t>(number) + (config.posType == pos_type::sapphire ? 1 : 0);
}

// The product table refuses an id that is not made of digits, and all its prices with it.
std::string single_digit_id(std::uint8_t code) {
  return code >= '0' && code <= '9' ? character(code) : no_product;
}

std::string product_id(const PosConfig_s& config, std::size_t line) {
  if (config.lineEnabled[line] == 0) return no_product;
  if (names_grades(config)) return single_digit_id(config.grade[line]);
  int number = config.productId[line];
  if (config.posType == pos_type::gsite) return single_digit_id(number);
  if (config.posType == pos_type::sapphire && number > 0) --number;
  return strprintf("%0*d", config.posType == pos_type::autogas ? 2 : 4, number);
}

}  // namespace

void map_line_to_product(PosConfig_s& config, std::size_t line, const nusa::Product& product) {
  const bool fed = product.id() != no_product;
  config.lineEnabled[line] = fed ? 1 : 0;
  if (!fed || !names_grades(config)) {
    config.productId[line] = fed ? product_number(config, product.id()) : 0;
    return;
  }
  config.grade[line] = product.id()[0];
  config.priceType[line] = type_code(product.pay_type());
  if (config.posType == pos_type::allied) {
    config.serviceType[line] = type_code(product.service_type());
  }
}

void identify_product(const PosConfig_s& config, std::size_t line, nusa::Product& product) {
  product.set_id(product_id(config, line));
  if (config.lineEnabled[line] != 0 && names_grades(config)) {
    if (config.priceType[line] != 0) product.set_pay_type(character(config.priceType[line]));
    if (config.posType == pos_type::allied && config.serviceType[line] != 0) {
      product.set_service_type(character(config.serviceType[line]));
    }
  }
  product.set_pay_type(value_or_default(product.pay_type(), default_type));
  product.set_service_type(value_or_default(product.service_type(), default_type));
}

}  // namespace pv5controller
