#pragma once

#include <pv5controller/ports/timer.h>
#include <pv5controller/records.h>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace pv5controller {

/// Positions 0 to 15 are line 1, and 16 to 31 line 2.
constexpr std::uint8_t lcd_columns = 16;
constexpr std::uint8_t lcd_size = 2 * lcd_columns;

/// How the empty digits of a record are shown.
namespace lcd_mode {
constexpr std::uint8_t show = 0;  ///< As spaces.
constexpr std::uint8_t edit = 1;  ///< As `lcd_empty_digit`.
}  // namespace lcd_mode

// Characters of the LCD above ASCII. The console draws them as glyphs of its own.
constexpr std::uint8_t lcd_empty_digit = 0xA5;
constexpr std::uint8_t lcd_active_mark = 0x80;   ///< the POS has sent a price lately
constexpr std::uint8_t lcd_pending_mark = 0x9D;  ///< prices wait to go to the sign

/// The front panel's two lines of sixteen characters. Any thread may call it.
class ILCDDisplay {
 public:
  virtual ~ILCDDisplay() = default;

  /// Blanks the screen, homes the cursor, clears both timers and lifts the console lock.
  virtual void init() = 0;

  /// Writes at the cursor and advances it, but never beyond the last position.
  virtual void putch(char character) = 0;
  /// Writes from a position (0 when it is off the screen) and leaves a gap before the cursor.
  virtual void putstr(std::string_view text, std::uint8_t position) = 0;
  /// Replaces a line with the first 16 characters of a text and leaves a gap before the cursor.
  virtual void put1(std::string_view text) = 0;
  virtual void put2(std::string_view text) = 0;
  /// Blanks line 1, line 2 or, for any other number, both.
  virtual void blk(int line) = 0;

  /// Writes a packed number record at the cursor, as far as its bytes reach.
  virtual void DataUd(std::span<const std::uint8_t> record, std::uint8_t mode) = 0;
  /// Writes a packed time record of eight bytes at the cursor, in the form that its byte 2 asks
  /// for.
  virtual void TimeUd(std::span<const std::uint8_t, 8> record, std::uint8_t mode) = 0;
  /// Writes a number with at least two digits from a position.
  virtual void ShowDec(std::uint8_t value, std::uint8_t position) = 0;
  /// Writes month/day/year at the cursor.
  virtual void ShowDate(const date_s& date, std::uint8_t mode) = 0;

  /// Prints the screen on the console when it has changed and the console is not locked.
  virtual void update() = 0;
  /// A lifted lock comes back after five minutes.
  virtual void set_console_lock(bool locked) = 0;
  [[nodiscard]] virtual bool get_console_lock() = 0;

  [[nodiscard]] virtual std::uint8_t get_lcd_show_cursor() = 0;
  virtual void set_lcd_show_cursor(std::uint8_t position) = 0;
  /// Off the screen, the getter gives a space and the setter does nothing.
  [[nodiscard]] virtual std::uint8_t get_lcd_show_buf_idx(std::uint8_t position) = 0;
  virtual void set_lcd_show_buf_idx(std::uint8_t position, std::uint8_t character) = 0;

  /// Paces the keypad's alternating text.
  Timer alternation_timer;
  /// The price view is redrawn when this expires, so arming it keeps a message on the screen.
  Timer refresh_timer;
};

/// The display as a framed box on the service console.
class lcdDisplay : public ILCDDisplay {
 public:
  /// Prints on standard output.
  lcdDisplay();
  explicit lcdDisplay(std::ostream& console) : console_(console) {}

  void init() override;
  void putch(char character) override;
  void putstr(std::string_view text, std::uint8_t position) override;
  void put1(std::string_view text) override;
  void put2(std::string_view text) override;
  void blk(int line) override;
  void DataUd(std::span<const std::uint8_t> record, std::uint8_t mode) override;
  void TimeUd(std::span<const std::uint8_t, 8> record, std::uint8_t mode) override;
  void ShowDec(std::uint8_t value, std::uint8_t position) override;
  void ShowDate(const date_s& date, std::uint8_t mode) override;
  void update() override;
  void set_console_lock(bool locked) override;
  bool get_console_lock() override;
  std::uint8_t get_lcd_show_cursor() override;
  void set_lcd_show_cursor(std::uint8_t position) override;
  std::uint8_t get_lcd_show_buf_idx(std::uint8_t position) override;
  void set_lcd_show_buf_idx(std::uint8_t position, std::uint8_t character) override;

  /// The 16 characters of line 1 or 2.
  [[nodiscard]] std::string line(int number);

 private:
  using Screen = std::array<char, lcd_size>;

  // These expect the mutex to be held.
  void write_at_cursor(std::string_view text);
  void write_field(std::string_view text, std::uint8_t start, std::uint8_t end);
  void blank(std::uint8_t start, std::uint8_t end);
  void print_screen();
  void change_console_lock(bool locked);

  std::ostream& console_;
  std::mutex mutex_;
  Timer console_lock_timer_;
  std::uint8_t cursor_ = 0;
  Screen screen_{};
  Screen printed_{};
  bool console_locked_ = false;
};

}  // namespace pv5controller
