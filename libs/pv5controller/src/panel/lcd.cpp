#include <pv5controller/panel/lcd.h>
#include <pv5controller/util/utilities.h>
#include <support/strprintf.h>

#include <algorithm>
#include <iostream>
#include <utility>

#include "panel/record_text.h"

namespace pv5controller {
namespace {

using namespace std::chrono_literals;

constexpr auto console_unlock_time = 5min;
constexpr std::uint8_t last_position = lcd_size - 1;

// A terminal shows a lone byte above ASCII as a replacement character, or not at all.
constexpr std::pair<std::uint8_t, std::string_view> console_glyphs[] = {
    {lcd_empty_digit, "·"}, {lcd_active_mark, "•"}, {lcd_pending_mark, "»"}};
constexpr std::string_view unknown_glyph = "?";

std::string_view glyph_of(char character) {
  for (const auto& [code, glyph] : console_glyphs) {
    if (static_cast<std::uint8_t>(character) == code) return glyph;
  }
  return unknown_glyph;
}

/// A line of the LCD as the console prints it. Text in UTF-8, such as a radio's name, stays as it
/// is; any other byte above ASCII is one of the LCD's own characters.
std::string console_text(std::string_view line) {
  std::string text;
  while (!line.empty()) {
    const std::size_t length = character_size(line);
    text += length > 0 ? line.substr(0, length) : glyph_of(line.front());
    line.remove_prefix(std::max<std::size_t>(length, 1));
  }
  return text;
}

}  // namespace

lcdDisplay::lcdDisplay() : lcdDisplay(std::cout) {}

void lcdDisplay::init() {
  const std::lock_guard lock(mutex_);
  screen_.fill(' ');
  printed_.fill(' ');
  cursor_ = 0;
  console_locked_ = false;
  alternation_timer.clear();
  refresh_timer.clear();
}

void lcdDisplay::write_at_cursor(std::string_view text) {
  for (const char character : text) {
    if (cursor_ < lcd_size) screen_[cursor_++] = character;
    cursor_ = std::min(cursor_, last_position);
  }
}

void lcdDisplay::write_field(std::string_view text, std::uint8_t start, std::uint8_t end) {
  text = text.substr(0, end - start);
  std::ranges::copy(text, screen_.begin() + start);
  cursor_ = static_cast<std::uint8_t>(start + text.size());
  if (cursor_ < end - 1) ++cursor_;
}

void lcdDisplay::blank(std::uint8_t start, std::uint8_t end) {
  std::fill(screen_.begin() + start, screen_.begin() + end, ' ');
}

void lcdDisplay::putch(char character) {
  const std::lock_guard lock(mutex_);
  write_at_cursor({&character, 1});
}

void lcdDisplay::putstr(std::string_view text, std::uint8_t position) {
  const std::lock_guard lock(mutex_);
  write_field(text, position < lcd_size ? position : 0, lcd_size);
}

void lcdDisplay::put1(std::string_view text) {
  const std::lock_guard lock(mutex_);
  blank(0, lcd_columns);
  write_field(text, 0, lcd_columns);
}

void lcdDisplay::put2(std::string_view text) {
  const std::lock_guard lock(mutex_);
  blank(lcd_columns, lcd_size);
  write_field(text, lcd_columns, lcd_size);
}

void lcdDisplay::blk(int line) {
  const std::lock_guard lock(mutex_);
  blank(line == 2 ? lcd_columns : 0, line == 1 ? lcd_columns : lcd_size);
}

void lcdDisplay::DataUd(std::span<const std::uint8_t> record, std::uint8_t mode) {
  const std::lock_guard lock(mutex_);
  write_at_cursor(number_text(record, mode));
}

void lcdDisplay::TimeUd(std::span<const std::uint8_t, 8> record, std::uint8_t mode) {
  const std::lock_guard lock(mutex_);
  write_at_cursor(time_text(record, mode));
}

void lcdDisplay::ShowDec(std::uint8_t value, std::uint8_t position) {
  const std::lock_guard lock(mutex_);
  cursor_ = position;
  write_at_cursor(strprintf("%02d", value));
}

void lcdDisplay::ShowDate(const date_s& date, std::uint8_t mode) {
  const std::lock_guard lock(mutex_);
  write_at_cursor(date_text(date, mode));
}

void lcdDisplay::update() {
  const std::lock_guard lock(mutex_);
  if (console_locked_) return;
  if (screen_ != printed_) print_screen();
  if (console_lock_timer_.isExpired()) change_console_lock(true);
}

void lcdDisplay::print_screen() {
  printed_ = screen_;
  const std::string_view text(printed_.data(), printed_.size());
  console_ << "\n╔════════════════╗  e = enter, m = menu, q = esc, \n"
           << "║" << console_text(text.substr(0, lcd_columns))
           << "║  w = up arrow, s = down arrow\n"
           << "║" << console_text(text.substr(lcd_columns)) << "║  u = update display\n"
           << "╚════════════════╝" << std::endl;
}

void lcdDisplay::change_console_lock(bool locked) {
  console_locked_ = locked;
  if (locked) {
    console_ << "\nConsole Lock Activated..." << std::endl;
    console_lock_timer_.clear();
  } else {
    console_ << "\nConsole Lock Deactivated for 5 minutes..." << std::endl;
    console_lock_timer_.set(console_unlock_time);
  }
}

void lcdDisplay::set_console_lock(bool locked) {
  const std::lock_guard lock(mutex_);
  change_console_lock(locked);
}

bool lcdDisplay::get_console_lock() {
  const std::lock_guard lock(mutex_);
  return console_locked_;
}

std::uint8_t lcdDisplay::get_lcd_show_cursor() {
  const std::lock_guard lock(mutex_);
  return cursor_;
}

void lcdDisplay::set_lcd_show_cursor(std::uint8_t position) {
  const std::lock_guard lock(mutex_);
  cursor_ = position;
}

std::uint8_t lcdDisplay::get_lcd_show_buf_idx(std::uint8_t position) {
  const std::lock_guard lock(mutex_);
  return static_cast<std::uint8_t>(position < lcd_size ? screen_[position] : ' ');
}

void lcdDisplay::set_lcd_show_buf_idx(std::uint8_t position, std::uint8_t character) {
  const std::lock_guard lock(mutex_);
  if (position < lcd_size) screen_[position] = static_cast<char>(character);
}

std::string lcdDisplay::line(int number) {
  const std::lock_guard lock(mutex_);
  return {screen_.data() + (number == 2 ? lcd_columns : 0), lcd_columns};
}

}  // namespace pv5controller
