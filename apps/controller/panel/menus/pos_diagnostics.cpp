#include <pv5controller/sign_state.h>
#include <support/strprintf.h>

#include "panel/devices.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"
#include "panel/menus/screens.h"
#include "panel/menus/steps.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr int baud_rates[] = {1200, 4800, 9600, 14400, 19200};
constexpr int stop_bits[] = {1, 2};
constexpr const char* progress_dots[] = {"...", "", ".", ".."};
constexpr std::uint16_t dot_tenths = 10;

/// The choice is not used: the POS type alone decides how the port is set up.
bool offer_setting(std::string_view title, std::span<const int> values) {
  const int last = static_cast<int>(values.size()) - 1;
  int index = 0;
  return choose(index, stopping_at(0, last), [&] {
    show_lines(title,
               strprintf("%d %s%s", values[index], index > 0 ? "<" : "", index < last ? "^" : ""));
  });
}

bool offer_port_settings() {
  if (copy_sign_state(pos_link.config.posType) != pos_type::manual) {
    show_lines("USE POS DEFALTS?", "1-YES   2-NO");
    keypad->get_key12();
    if (leaving()) return false;
    if (keypad->key == '1') return true;
  }
  return offer_setting("SELECT BAUD RATE", baud_rates) &&
         offer_setting("SELECT STOP BITS", stop_bits);
}

void show_incoming_data() {
  std::size_t phase = 0;
  do {
    show_lines(strprintf("INCOMING DATA%s", progress_dots[phase]), "");
    phase = (phase + 1) % std::size(progress_dots);
    timed_wait(timer::menu, dot_tenths, key_class::end);
  } while (!ended());
}

struct StatusPage {
  const char* label;
  std::uint8_t (*value)();
};

constexpr StatusPage status_pages[] = {
    {"STATUS", []() -> std::uint8_t { return copy_sign_state(pos_link.config.posFlags); }},
    {"COM0", []() -> std::uint8_t { return port_selection.index; }},
    {"Good", [] { return port_selection.status; }},
};

}  // namespace

void MenuPosPortMonitor() {
  if (!offer_port_settings()) return;
  show_incoming_data();
  pos_link.SetPOSParameters(copy_sign_state(pos_link.config.posType));
}

void MenuPosStatus() {
  std::size_t index = 0;
  const auto draw = [&] {
    const StatusPage& page = status_pages[index];
    show_lines("DIAGNOSTICS", strprintf("%-7s%02X", page.label, page.value()));
  };
  adjust(draw, [&](Arrow) { index = (index + 1) % std::size(status_pages); });
}

}  // namespace panel
