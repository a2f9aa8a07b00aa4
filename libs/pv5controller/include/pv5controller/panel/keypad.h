#pragma once

#include <pv5controller/panel/key_buffer.h>
#include <pv5controller/panel/keys.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace pv5controller {

class ILCDDisplay;

/// The front panel's keypad. Any thread may poll it, but only one does at a time.
///
/// While a cold function runs, keys deliver their codes to it, and MENU and UPDATE raise the leave
/// request `cold_break` instead, staying in the buffer for the loop. Once the program is stopping
/// every poll raises the leave request, so that every wait for a key ends.
class IKeybdInterface {
 public:
  virtual ~IKeybdInterface() = default;

  /// Takes the table of keys, indexed by key number. Until then presses have no effect.
  virtual void InitKeypad(std::span<const keytbl_s, key_count> table) = 0;
  /// Sets the function that runs after each poll that found no key, and after every poll inside a
  /// cold function. Null leaves it as it is.
  virtual void set_NoKeyUpdates(KeyFunction function) = 0;
  /// In start-up mode, immediate keys deliver their codes and run no handler.
  virtual void set_startup(bool startup) = 0;
  /// While cold keys are disabled, they are taken without effect.
  virtual void enable_coldkeys() = 0;
  virtual void disable_coldkeys() = 0;
  [[nodiscard]] virtual bool coldkeys_enabled() const = 0;
  /// True, once, after a press of this key was taken while cold keys were disabled.
  virtual bool take_dropped_key(std::uint8_t number) = 0;

  /// Reads from standard input; the count is 0 at its end and after a failure.
  virtual std::uint8_t readKeyInput(char* buffer, std::size_t size) = 0;
  /// Turns the characters that wait on the console into presses. False when there were none.
  virtual bool KeyRead(ILCDDisplay& display) = 0;
  /// Presses a key for the program: its number plus `key_pressed`. The press is never dropped.
  virtual void ForceKeyPress(std::uint8_t byte) = 0;

  /// Handles the next press, if any, and sets `key`, `cold_break` and `cold_func`. While another
  /// thread is polling it only sets `key` to `key_code::none`.
  virtual void get_key() = 0;
  /// `get_key`, and a short pause when it brought no new key: one step of a wait for keys.
  virtual void poll_key() = 0;
  /// Polls every 10 ms for the given time, whatever is pressed.
  virtual void idle_for(std::chrono::duration<double> time) = 0;
  /// Waits for a key of `key_class::navigation`.
  virtual void get_kmen() = 0;
  /// Waits for the digit 1 or 2, or a key of `key_class::leave`.
  virtual void get_key12() = 0;
  /// Waits for a key of `key_class::navigation` (true), or for a digit (false), which is left for
  /// the next poll to read again.
  virtual bool get_knext() = 0;
  /// Shows the first two lines and the second two by turns, each for `period` tenths of a second,
  /// until a key of the mask. The mask 0xFF makes one step only. True when the second two show.
  virtual bool LcdShowAlternatingText(ILCDDisplay& display, std::string_view first1,
                                      std::string_view first2, std::string_view second1,
                                      std::string_view second2, std::uint16_t period,
                                      std::uint8_t mask) = 0;

  /// Forgets the current key.
  virtual void keyoff() = 0;
  /// The `key_class` of the current key, masked.
  [[nodiscard]] virtual std::uint8_t KeyWas(std::uint8_t mask) const = 0;
  /// The number, plus one, of the last key handled; 0 before the first.
  [[nodiscard]] virtual std::uint8_t GetLastKeyPressedNumber() const = 0;
  virtual void ResetNewKeyCheck() = 0;
  /// `GetLastKeyPressedNumber` when it has changed since `ResetNewKeyCheck`, else 0.
  [[nodiscard]] virtual std::uint8_t NewKeyPressed() const = 0;

  /// Makes the function the pending one. Inside a cold function it delivers the current key's code
  /// instead, and returns false.
  virtual bool TryColdKeyFunc(KeyFunction function) = 0;
  /// Inside a cold function, delivers the current key's code and returns true.
  virtual bool InColdKey() = 0;
  /// Makes the function the pending one, and asks a running one to leave. Returns true.
  virtual bool RunColdFunc(KeyFunction function) = 0;
  /// Runs a cold function. The cold-key state ends with it, also when it throws.
  virtual void RunColdKey(KeyFunction function) = 0;

  /// True when there is a leave request and this key is the next in the buffer.
  [[nodiscard]] virtual bool ColdKeyInBuffer(std::uint8_t number) const = 0;
  /// True when the leave request comes from the operator's own press of this key, and not from a
  /// forced press, a requested function or the program's stop.
  [[nodiscard]] virtual bool left_by_operator(std::uint8_t number) const = 0;
  /// Drops the next press, if there is one.
  virtual void RemoveKeyFromBuffer() = 0;

  /// The current `key_code`.
  std::atomic<std::uint8_t> key = key_code::off;
  /// The leave request.
  std::atomic<bool> cold_break = false;
  /// The function that the last poll left for the front-panel loop to run.
  std::atomic<KeyFunction> cold_func = nullptr;
  /// True while `RunColdKey` runs a function.
  std::atomic<bool> in_cold_key = false;
  /// Asks the front panel to prompt for an item to edit. No key sets it.
  std::atomic<bool> edit_selection = false;
};

/// The keypad of the service console: each key is a character on standard input.
class KeybdInterface : public IKeybdInterface {
 public:
  void InitKeypad(std::span<const keytbl_s, key_count> table) override;
  void set_NoKeyUpdates(KeyFunction function) override;
  void set_startup(bool startup) override { startup_mode_ = startup; }
  void enable_coldkeys() override { coldkeys_disabled_ = false; }
  void disable_coldkeys() override { coldkeys_disabled_ = true; }
  bool coldkeys_enabled() const override { return !coldkeys_disabled_; }
  bool take_dropped_key(std::uint8_t number) override;

  std::uint8_t readKeyInput(char* buffer, std::size_t size) override;
  bool KeyRead(ILCDDisplay& display) override;
  void ForceKeyPress(std::uint8_t byte) override;
  /// Presses, as the operator, the key that a console character stands for, if any.
  void type(char character);

  void get_key() override;
  void poll_key() override;
  void idle_for(std::chrono::duration<double> time) override;
  void get_kmen() override;
  void get_key12() override;
  bool get_knext() override;
  bool LcdShowAlternatingText(ILCDDisplay& display, std::string_view first1,
                              std::string_view first2, std::string_view second1,
                              std::string_view second2, std::uint16_t period,
                              std::uint8_t mask) override;

  void keyoff() override { key = key_code::off; }
  std::uint8_t KeyWas(std::uint8_t mask) const override;
  std::uint8_t GetLastKeyPressedNumber() const override { return last_key_number_; }
  void ResetNewKeyCheck() override { remembered_number_ = last_key_number_.load(); }
  std::uint8_t NewKeyPressed() const override;

  bool TryColdKeyFunc(KeyFunction function) override;
  bool InColdKey() override;
  bool RunColdFunc(KeyFunction function) override;
  void RunColdKey(KeyFunction function) override;

  bool ColdKeyInBuffer(std::uint8_t number) const override;
  bool left_by_operator(std::uint8_t number) const override;
  void RemoveKeyFromBuffer() override { buffer_.pop(); }

  /// Delivers the code of the key that was handled last.
  void ch_val();

  /// The number of the key in a row whose column is the highest bit that is set.
  [[nodiscard]] static std::uint8_t GetKeyNumber(std::uint8_t row, std::uint8_t column_bits);

 private:
  /// True when a press was taken from the buffer.
  bool poll_once();
  bool handle(KeyPress press);
  [[nodiscard]] bool asks_to_leave(const keytbl_s& entry) const;
  void handle_immediate_key(const keytbl_s& entry);
  void handle_cold_key(const keytbl_s& entry);

  KeyBuffer buffer_;
  /// Held for a whole poll, so that handlers and the idle function never run on two threads.
  std::recursive_mutex poll_mutex_;
  std::vector<keytbl_s> key_table_;
  std::atomic<KeyFunction> idle_function_ = nullptr;
  std::atomic<std::uint8_t> key_index_ = 0;
  std::atomic<std::uint8_t> last_key_number_ = 0;
  std::atomic<std::uint8_t> remembered_number_ = 0;
  std::array<std::atomic<bool>, key_count> dropped_{};
  std::atomic<bool> operator_break_ = false;
  std::atomic<bool> coldkeys_disabled_ = false;
  std::atomic<bool> startup_mode_ = true;
  std::atomic<bool> alternating_phase_ = false;
};

}  // namespace pv5controller
