#pragma once

#include <pv5controller/ports/timer.h>
#include <pv5controller/records.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace pv5controller {

class IKeybdInterface;
class ILCDDisplay;

/// The asterisk position that stands for the place just after the number.
constexpr std::uint8_t asterisk_after_value = 0xFF;

/// Numeric entry on the front panel, for use inside a cold function.
///
/// The value is shown from the LCD cursor. Digits shift in from the right, and the first one
/// empties the old value. ENTER stores. ESC empties the value, and a second ESC or a leave request
/// abandons the entry. Each operation returns true when it stored.
class IDataEditInterface {
 public:
  /// Asked after a key of the break mask; non-zero abandons the entry.
  using ExitTest = std::function<std::uint8_t()>;

  virtual ~IDataEditInterface() = default;

  /// Starts the asterisk blinking at an LCD position.
  virtual void SetEditAsterisk(std::uint8_t position) = 0;
  virtual void ClearEditAsterisk(ILCDDisplay& display) = 0;
  /// Blinks the asterisk every 250 ms, when it is called at least that often.
  virtual void UpdateEditAsterisk(ILCDDisplay& display) = 0;

  /// Edits `edit_data`. `asterisk` is an LCD position plus one, or `asterisk_after_value`.
  virtual bool DataEdit(IKeybdInterface& keypad, ILCDDisplay& display, std::uint8_t asterisk) = 0;
  /// A key of the `KeyWas` mask also clears the asterisk and asks the exit test, if there is one.
  virtual bool DataEditWithKeyBreak(IKeybdInterface& keypad, ILCDDisplay& display,
                                    std::uint8_t asterisk, std::uint8_t mask,
                                    const ExitTest& exit_test) = 0;
  /// The operator's press of one cold key, given by its number plus one, also stores the value.
  virtual bool DataEditWithKeyBreakAndExitCold(IKeybdInterface& keypad, ILCDDisplay& display,
                                               std::uint8_t asterisk, std::uint8_t mask,
                                               const ExitTest& exit_test,
                                               std::uint8_t storing_key) = 0;
  /// Edits a binary value of up to four digits. The first ESC abandons the entry.
  virtual bool uiDataEdit(IKeybdInterface& keypad, ILCDDisplay& display, std::uint16_t& value,
                          std::uint8_t digits) = 0;

  /// The bytes of the packed number record to edit; nothing beyond them is touched.
  std::span<std::uint8_t> edit_data;
};

/// The editor, and the arithmetic of packed decimal digits, in which 0xF is an empty digit.
class DataEditInterface : public IDataEditInterface {
 public:
  void SetEditAsterisk(std::uint8_t position) override;
  void ClearEditAsterisk(ILCDDisplay& display) override;
  void UpdateEditAsterisk(ILCDDisplay& display) override;
  bool DataEdit(IKeybdInterface& keypad, ILCDDisplay& display, std::uint8_t asterisk) override;
  bool DataEditWithKeyBreak(IKeybdInterface& keypad, ILCDDisplay& display, std::uint8_t asterisk,
                            std::uint8_t mask, const ExitTest& exit_test) override;
  bool DataEditWithKeyBreakAndExitCold(IKeybdInterface& keypad, ILCDDisplay& display,
                                       std::uint8_t asterisk, std::uint8_t mask,
                                       const ExitTest& exit_test,
                                       std::uint8_t storing_key) override;
  bool uiDataEdit(IKeybdInterface& keypad, ILCDDisplay& display, std::uint16_t& value,
                  std::uint8_t digits) override;

  /// The byte with its empty digits as 0.
  [[nodiscard]] static std::uint8_t SetZero(std::uint8_t bcd);
  /// A digit's character; a space for an empty one.
  [[nodiscard]] static std::uint8_t LowNibbleBCDToASCII(std::uint8_t bcd);
  [[nodiscard]] static std::uint8_t HighNibbleBCDToASCII(std::uint8_t bcd);
  /// A character's digit; the empty digit for any other character.
  [[nodiscard]] static std::uint8_t ASCIIToBCD(std::uint8_t character);

  /// The value of two digits, of which an empty one counts as 0.
  [[nodiscard]] static std::uint8_t ByteFromBCD(std::uint8_t bcd);
  [[nodiscard]] static std::uint8_t GetBin(std::uint8_t bcd) { return ByteFromBCD(bcd); }
  /// The two digits of a value up to 99.
  [[nodiscard]] static std::uint8_t BCDFromByte(std::uint8_t value);
  [[nodiscard]] static std::uint8_t GetBCD(std::uint8_t value) { return BCDFromByte(value); }
  [[nodiscard]] static std::uint16_t Data_2ToInt(const data2_s& record);

  /// The value of four digits, of which an empty one counts as 15.
  [[nodiscard]] static std::uint16_t BCD4DigitToInt(std::uint8_t high, std::uint8_t low);
  /// The four digits of a value, stopping at 9999.
  static void IntToBCD4Digit(std::uint16_t value, std::uint8_t& high, std::uint8_t& low);
  /// The last four digits of a rounded percentage of a value.
  static void MultBcdByPct(std::uint8_t high, std::uint8_t low, std::uint8_t percent_bcd,
                           std::uint8_t& result_high, std::uint8_t& result_low);
  /// A difference stops at 0, and a sum at 9999.
  static void SubBCD4Digit(std::uint8_t high1, std::uint8_t low1, std::uint8_t high2,
                           std::uint8_t low2, std::uint8_t& high, std::uint8_t& low);
  static void AddBCD4Digit(std::uint8_t high1, std::uint8_t low1, std::uint8_t high2,
                           std::uint8_t low2, std::uint8_t& high, std::uint8_t& low);

  /// Writes the digits of a record without a point, as far as both spans reach, and returns how
  /// many characters that made.
  static std::size_t CopyDataTypeToAsciiBuffer(std::span<std::uint8_t> out,
                                               std::span<const std::uint8_t> record,
                                               bool keep_leading_blanks);
  /// Likewise for a record with its point, which a record of empty digits has as a space.
  static std::size_t WritePriceToBuf(std::span<std::uint8_t> out,
                                     std::span<const std::uint8_t> record);

  /// Puts the four digits of `source[product]`, with that product's offsets when the POS feeds the
  /// line, into `target[line]`. They always take the places of the layout d.dd, the fourth in the
  /// high nibble of byte 4; type and layout stay. A blank price stays blank. Does nothing when an
  /// index is outside its table.
  static void GPaddOffset(std::span<const data3_s> source, std::span<data3_s> target,
                          const PosConfig_s& config, std::span<const POSoffs_s> offsets,
                          std::size_t product, std::size_t line);

 private:
  Timer blink_timer_;
  /// The LCD position plus one; 0 when there is no asterisk.
  std::atomic<std::uint8_t> edit_asterisk_ = 0;
  std::atomic<bool> asterisk_shown_ = false;
};

}  // namespace pv5controller
