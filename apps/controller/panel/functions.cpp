#include "panel/functions.h"

#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/sign_state.h>

#include <algorithm>

#include "panel/eeprom.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr Function functions[] = {
    {sign_function::gas_price, "GAS PRICE"},
    {sign_function::rate_display, "RATE DISPLAY"},
    {sign_function::xpbr, "XPBR"},
};

const Function* current = nullptr;

}  // namespace

const Function* lookup_function(std::uint8_t number) {
  const auto* found = std::ranges::find(functions, number, &Function::number);
  return found != std::end(functions) ? found : nullptr;
}

bool select_function(std::uint8_t number) {
  const Function* function = lookup_function(number);
  if (function) current = function;
  return function != nullptr;
}

const Function* current_function() { return current; }

std::uint8_t stored_function() { return copy_sign_state(eeprom.function); }

}  // namespace panel
