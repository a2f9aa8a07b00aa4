// Loading, validating and switching the POS configuration.
#include <pv5controller/log/log.h>
#include <pv5controller/ports/line.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/price/offsets.h>
#include <pv5controller/sign_state.h>
#include <pv5controller/util/nonvol.h>
#include <pv5controller/util/utilities.h>
#include <schema/Nusa.pb.h>
#include <support/strprintf.h>
#include <termios.h>

#include <algorithm>

namespace pv5controller {
namespace {

struct Protocol {
  speed_t speed;
  void (POSInterface::*receive)(std::uint8_t);
};

constexpr std::array<Protocol, pos_type::count> POSRxIntTable{{
    {B0, nullptr},
    {B1200, &POSInterface::POSRxIntGSite},
    {B9600, &POSInterface::POSRxIntAllied},
    {B4800, &POSInterface::POSRxIntPAM1000},
    {B1200, &POSInterface::POSRxIntAutoGas},
    {B9600, &POSInterface::POSRxIntSapphire},
    {B9600, &POSInterface::POSRxIntQuv},
    {B9600, &POSInterface::POSRxIntWebAPI},
}};

bool has_protocol(std::uint8_t type) { return type != pos_type::manual && type < pos_type::count; }

POSInterface::RxHandler handler_of(POSInterface& link, std::uint8_t type) {
  return std::bind_front(POSRxIntTable[type].receive, &link);
}

struct FieldRule {
  std::uint8_t type;
  LineBytes PosConfig_s::*characters;  // None for `productId`.
  std::uint16_t lowest;
  std::uint16_t highest;
  const char* name;
};

constexpr FieldRule field_rules[] = {
    {pos_type::gsite, nullptr, '1', '8', "price category"},
    {pos_type::allied, &PosConfig_s::serviceType, '1', '3', "service type"},
    {pos_type::allied, &PosConfig_s::grade, '1', '9', "grade"},
    {pos_type::allied, &PosConfig_s::priceType, '1', '2', "price type"},
    {pos_type::pam1000, &PosConfig_s::grade, '1', '9', "grade"},
    {pos_type::pam1000, &PosConfig_s::priceType, '1', '2', "price type"},
    {pos_type::autogas, nullptr, 1, 99, "sign number"},
    {pos_type::autogas, &PosConfig_s::grade, '0', '9', "pause delay"},
    {pos_type::sapphire, nullptr, 1, 100, "product ID"},
    {pos_type::generic, nullptr, 1, 9999, "product ID"},
};

bool check_field(const FieldRule& rule, std::size_t line, PosConfig_s& cfg,
                 const PosConfig_s& defaults) {
  const auto check = [&](auto& value, auto fallback) {
    if (ValidInt(value, rule.lowest, rule.highest)) return true;
    nusa::log_warning(strprintf(
        "POS configuration validation failed: product %zu %s value %d is invalid for POS type %d. "
        "Replacing with default value %d.",
        line + 1, rule.name, value, cfg.posType, fallback));
    value = fallback;
    return false;
  };
  if (rule.characters == nullptr) return check(cfg.productId[line], defaults.productId[line]);
  return check((cfg.*rule.characters)[line], (defaults.*rule.characters)[line]);
}

void reset_line(std::size_t line, PosConfig_s& cfg, const PosConfig_s& defaults) {
  cfg.grade[line] = defaults.grade[line];
  cfg.serviceType[line] = defaults.serviceType[line];
  cfg.priceType[line] = defaults.priceType[line];
  cfg.productId[line] = defaults.productId[line];
}

// The poll position and the flags describe the running link, not its set-up.
void replace_setup(PosConfig_s& target, PosConfig_s setup) {
  setup.pollLine = target.pollLine;
  setup.posFlags = target.posFlags;
  target = setup;
}

const nusa::Product& product_of_line(const nusa::PV5Products& products, std::size_t line) {
  const auto index = static_cast<int>(line);
  return index < products.products_size() ? products.products(index)
                                          : nusa::Product::default_instance();
}

}  // namespace

const PosConfig_s& POSInterface::defaults_for(std::uint8_t posType) const {
  return Valid(posType, pos_type::autogas, pos_type::generic) ? defaultConfigNumbered
                                                              : defaultConfig;
}

bool POSInterface::ValidNVPOSConfig(PosConfig_s& cfg) const {
  if (cfg.posType >= pos_type::count) {
    nusa::log_error("POS configuration validation failed: invalid POS type " +
                    std::to_string(cfg.posType) +
                    ". Resetting the POS configuration to defaults (POS type None).");
    replace_setup(cfg, defaultConfig);
    return false;
  }
  const PosConfig_s& defaults = defaults_for(cfg.posType);
  bool valid = true;
  for (std::size_t line = 0; line < price_line_count; ++line) {
    if (cfg.lineEnabled[line] == 0) {
      reset_line(line, cfg, defaults);
      continue;
    }
    for (const FieldRule& rule : field_rules) {
      if (rule.type == cfg.posType && !check_field(rule, line, cfg, defaults)) valid = false;
    }
  }
  return valid;
}

bool POSInterface::init(const nusa::PV5Products& products, PosConfig_s& cfg, LineFlags lineFlags) {
  auto lock = lock_sign_state();
  const bool adopted = adopt_config(products, cfg, lineFlags);
  const std::uint8_t type = config.posType;
  lock.unlock();
  set_control_lines(type);
  return adopted;
}

bool POSInterface::adopt_config(const nusa::PV5Products& products, PosConfig_s& cfg,
                                LineFlags lineFlags) {
  const std::uint8_t requested = cfg.posType;
  const bool was_reset = !ValidNVPOSConfig(cfg) && cfg.posType != requested;
  if (was_reset) std::ranges::fill(lineFlags, 0);
  replace_setup(config, cfg);
  follow_pos_type();
  start_protocol(config.posType);
  load_offsets(products);
  return !was_reset;
}

void POSInterface::load_offsets(const nusa::PV5Products& products) {
  if (products.products().empty()) {
    nusa::log_error("No PV5 products found. Populating POS percent offsets with default values");
    for (POSoffs_s& entry : offsets) entry.percent = entry.percent_negative = 0;
    return;
  }
  for (std::size_t line = 0; line < price_line_count; ++line) {
    offsets[line] = offsets_of(product_of_line(products, line));
  }
}

bool POSInterface::setPOSMode(std::uint8_t posType,
                              const std::shared_ptr<R3700Manager>& /*manager*/, PosConfig_s& cfg,
                              LineFlags lineFlags) {
  const auto products = retrieve_proto_resource<nusa::PV5Products>("pv5_products");
  if (!products) return false;

  auto lock = lock_sign_state();
  if (posType == config.posType) {
    config.set_flags(pos_flag::await_lcd);
    follow_products(*products);
    return true;
  }
  config = defaults_for(posType);
  config.posType = posType;
  const bool adopted = adopt_config(*products, cfg, lineFlags);
  ClearPOSCtrl();
  follow_products(*products);
  lock.unlock();
  set_control_lines(posType);
  return adopted;
}

void POSInterface::follow_products(const nusa::PV5Products& products) {
  if (config.posType == pos_type::manual) {
    offsets = {};
    return;
  }
  for (std::size_t line = 0; line < price_line_count; ++line) {
    config.lineEnabled[line] = product_of_line(products, line).enabled();
  }
}

void POSInterface::SetPOSParameters(std::uint8_t posType) {
  auto lock = lock_sign_state();
  start_protocol(posType);
  lock.unlock();
  set_control_lines(posType);
}

void POSInterface::start_protocol(std::uint8_t type) {
  if (!has_protocol(type)) return;
  follow_pos_type();
  if (port.get_fd() >= 0) initPort(port.get_fd(), POSRxIntTable[type].speed, 0, 1, false);
  if (type == pos_type::allied) config.set_flags(pos_flag::allied_startup);
  SetPOSRxFunc(handler_of(*this, type));
}

// This sleeps while the lines settle, so the sign state lock must be free.
void POSInterface::set_control_lines(std::uint8_t type) const {
  if (type == pos_type::allied && port.get_fd() >= 0) set_modem_lines(port.get_fd());
}

bool POSInterface::SetPOSRxFunc(RxHandler handler) {
  const auto lock = lock_sign_state();
  rx_func_ = std::move(handler);
  return true;
}

// The menus write the type straight into `config`, so every user of the receiver calls this first.
void POSInterface::follow_pos_type() {
  const std::uint8_t type = config.posType;
  if (type == receiver_.pos_type) return;
  receiver_ = {};
  receiver_.pos_type = type;
  packet_taken_.notify_all();
  log_next_poll_ = true;
  // Only Allied ever ends its start-up, and nothing is processed until then.
  if (type != pos_type::allied) config.clear_flags(pos_flag::allied_startup);
  if (has_protocol(type)) {
    rx_func_ = handler_of(*this, type);
    return;
  }
  // Nobody would take these prices until a POS is selected again, when they are out of date.
  priceUpdate.pricesPending = 0;
  priceUpdate.linePending = {};
}

}  // namespace pv5controller
