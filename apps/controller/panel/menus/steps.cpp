#include "panel/menus/steps.h"

#include <pv5controller/clock.h>
#include <support/scope_guard.h>

#include "panel/devices.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr std::uint8_t arrow_marks_position = 29;
constexpr std::uint16_t message_tenths = 15;

void wait_for_key(OnLeaveRequest on_leave_request) {
  do {
    keypad->get_kmen();
  } while (on_leave_request == OnLeaveRequest::stay && keypad->KeyWas(key_class::leave_request) &&
           !stop_requested());
}

}  // namespace

bool leaving() { return keypad->KeyWas(key_class::leave) || stop_requested(); }

bool entered() { return keypad->KeyWas(key_class::enter); }

void leave_menu() {
  if (!leaving()) keypad->key = key_code::escape;
}

int item_step() { return keypad->KeyWas(key_class::down) ? -1 : 1; }

KeptKey::KeptKey() : key_(keypad->key), leave_request_(keypad->cold_break) {}

KeptKey::~KeptKey() {
  keypad->key = key_;
  keypad->cold_break = leave_request_;
}

void put_text(std::string_view text) {
  for (const char character : text) lcd->putch(character);
}

void show_arrow_marks() { lcd->putstr("^<", arrow_marks_position); }

void show_message(std::string_view line1, std::string_view line2, std::uint8_t key_mask) {
  show_lines(line1, line2);
  timed_wait(timer::menu, message_tenths, key_mask);
}

bool confirm(std::string_view line1, std::string_view line2) {
  show_lines(line1, line2);
  keypad->get_kmen();
  return entered();
}

bool confirm_override(std::string_view what) { return confirm(what, "CTRLD. OVERRIDE?"); }

Arrow last_arrow() { return keypad->KeyWas(key_class::down) ? arrow_down : arrow_up; }

bool adjust(const std::function<void()>& draw, const std::function<void(Arrow)>& move,
            OnLeaveRequest on_leave_request) {
  while (true) {
    draw();
    wait_for_key(on_leave_request);
    if (ended()) return entered();
    move(last_arrow());
  }
}

Stepping wrapping(int lowest, int highest) {
  return [=](int value, Arrow arrow) {
    if (arrow == arrow_down) return value < highest ? value + 1 : lowest;
    return value > lowest ? value - 1 : highest;
  };
}

Stepping stopping_at(int lowest, int highest) {
  return [=](int value, Arrow arrow) {
    const bool at_end = arrow == arrow_down ? value >= highest : value <= lowest;
    return at_end ? value : value + arrow;
  };
}

bool choose(int& value, const Stepping& step, const std::function<void()>& draw,
            OnLeaveRequest on_leave_request) {
  return adjust(
      draw, [&](Arrow arrow) { value = step(value, arrow); }, on_leave_request);
}

bool edit_number(std::span<std::uint8_t> record, std::uint8_t position, StoredBy stored_by) {
  editor.edit_data = record;
  SCOPE_EXIT { editor.edit_data = {}; };
  lcd->set_lcd_show_cursor(position);
  if (stored_by == StoredBy::enter) return editor.DataEdit(*keypad, *lcd, asterisk_after_value);
  return editor.DataEditWithKeyBreakAndExitCold(*keypad, *lcd, asterisk_after_value, 0, nullptr,
                                                key_number::update + 1);
}

}  // namespace panel
