#include "panel/menus/status_pages.h"

#include <support/strprintf.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "panel/devices.h"
#include "panel/legacy_timers.h"
#include "panel/menu_state.h"
#include "panel/menus/steps.h"

namespace panel {
namespace {

using namespace pv5controller;

constexpr std::uint16_t page_tenths = 20;
constexpr std::uint16_t error_tenths = 20;

/// The display type that has neither a clock nor a thermometer.
constexpr std::uint8_t basic_display = 7;
constexpr std::uint8_t temperature_sensor_failed = 0x01;
constexpr std::uint8_t light_sensor_failed = 0x02;
constexpr std::uint8_t hours_and_minutes = 3;

struct CodeName {
  std::uint8_t code;
  std::string_view name;
};

constexpr CodeName com1_devices[] = {
    {0, "NOT DETECTED"}, {1, "MODEM DETECTED"}, {2, "RADIO DETECTED"}, {3, "WIRED DETECTED"}};

constexpr CodeName timing_references[] = {{0, "NOT DETECTED"},      {1, "REAL TIME CLOCK"},
                                          {2, "GPS TIME OK"},       {3, "GPS TIME ERROR"},
                                          {50, "50Hz AC DETECTED"}, {60, "60Hz AC DETECTED"}};

std::string_view name_of(std::uint8_t code, std::span<const CodeName> names,
                         std::string_view unknown) {
  const auto found = std::ranges::find(names, code, &CodeName::code);
  return found != names.end() ? found->name : unknown;
}

std::uint8_t packed(int value) { return DataEditInterface::GetBCD(value % 100); }

date_s make_date_record(const DriverTime& time) {
  const auto field = [](int value) { return data1_s{record_type::integer, 2, packed(value)}; };
  return {.day = field(time.day), .month = field(time.month + 1), .year = field(time.year)};
}

std::array<std::uint8_t, 8> make_time_record(const DriverTime& time) {
  return {0, 0, hours_and_minutes, packed(time.hours), packed(time.minutes), packed(time.seconds)};
}

void show_time(std::string_view title, const DriverTime& time) {
  show_lines(title, "");
  lcd->set_lcd_show_cursor(lcd_columns);
  lcd->ShowDate(make_date_record(time), lcd_mode::show);
  lcd->putch(' ');
  lcd->TimeUd(make_time_record(time), lcd_mode::show);
}

std::string degrees(int fahrenheit) {
  return strprintf("%s%02d*F", fahrenheit < 0 ? "-" : "", std::abs(fahrenheit));
}

void show_firmware(const DriverStatus& status) {
  show_lines("DRIVER FIRMWARE", strprintf("VERSION  %04X", status.firmware_revision()));
}

void show_clock(const DriverStatus& status) { show_time("CURRENT DAY/TIME", status.current_time); }

void show_last_reset(const DriverStatus& status) {
  show_time("LAST RESET TIME", status.last_reset);
}

void show_temperature(const DriverStatus& status) {
  show_lines("CURRENT TEMP", degrees(status.temperature));
}

void show_sensor_offset(const DriverStatus& status) {
  show_lines("TEMP SENSOR", "OFFSET " + degrees(status.sensor_offset));
}

void show_dim_level(const DriverStatus& status) {
  show_lines(strprintf("DIM LEVEL %02d", status.dim_level), "0=DIM 63=BRIGHT");
}

void show_dimming_mode(const DriverStatus& status) {
  show_lines("DIMMING MODE", status.dimming_mode ? "AUTOMATIC" : "MANUAL");
}

void show_sensors(const DriverStatus& status) {
  const auto verdict = [&](std::uint8_t failed) -> std::string {
    return status.sensor_flags & failed ? "FAIL" : "OK";
  };
  if (status.display_type == basic_display) {
    return show_lines("LIGHT SENSOR", verdict(light_sensor_failed));
  }
  show_lines("TEMP SENSOR " + verdict(temperature_sensor_failed),
             "LIGHT SENSE " + verdict(light_sensor_failed));
}

void show_com1_device(const DriverStatus& status) {
  show_lines("COM1 DEVICE", name_of(status.com1_device, com1_devices, "UNKNOWN DEVICE"));
}

void show_timing_reference(const DriverStatus& status) {
  show_lines("TIMING REFERENCE",
             name_of(status.timing_reference, timing_references, "UNKNOWN RESPONSE"));
}

struct Page {
  void (*show)(const DriverStatus& status);
  bool on_basic_display;
};

constexpr Page pages[] = {
    {show_firmware, true},          {show_clock, false},         {show_last_reset, false},
    {show_temperature, false},      {show_sensor_offset, false}, {show_dim_level, true},
    {show_dimming_mode, true},      {show_sensors, true},        {show_com1_device, true},
    {show_timing_reference, false},
};

bool interrupted() { return keypad->KeyWas(key_class::navigation) || leaving(); }

/// True when all of them were shown.
bool turn_pages(const DriverStatus& status) {
  for (const Page& page : pages) {
    if (status.display_type == basic_display && !page.on_basic_display) continue;
    page.show(status);
    timed_wait(timer::screen, page_tenths, key_class::navigation);
    if (interrupted()) return false;
  }
  return true;
}

}  // namespace

void ShowDisplayStatusPages(std::uint8_t address) {
  if (!manager->DoCmndGetStatus(current_port(), address)) {
    show_lines("ERROR - CAN'T", "GET STATUS");
    timed_wait(timer::menu, error_tenths, key_class::leave_request);
    return;
  }
  while (turn_pages(manager->driver_status())) {
    manager->DoCmndGetStatus(current_port(), address);
    if (interrupted()) return;
  }
}

}  // namespace panel
