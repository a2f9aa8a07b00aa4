// The steps that the screens are made of.
//
// A screen ends with the key that ended it still the keypad's last key, which its caller tests. So
// one ESC or leave request closes every level, and so does the program's stop.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace panel {

/// The last key was ESC or a leave request, or the program is stopping.
[[nodiscard]] bool leaving();
/// The last key was ENTER.
[[nodiscard]] bool entered();
[[nodiscard]] inline bool ended() { return entered() || leaving(); }

/// Closes every level, as ESC does.
void leave_menu();

/// Where the last key takes a list of items: DOWN one back, any other key one on.
[[nodiscard]] int item_step();

/// Puts the last key back at the end of its scope, since a command that waits polls the keypad.
class KeptKey {
 public:
  KeptKey();
  KeptKey(const KeptKey&) = delete;
  KeptKey& operator=(const KeptKey&) = delete;
  ~KeptKey();

 private:
  std::uint8_t key_;
  bool leave_request_;
};

/// Writes from the LCD's cursor.
void put_text(std::string_view text);
/// Shows, near the end of line 2, that both arrows work.
void show_arrow_marks();

/// Shows two lines for 1.5 s, or until a key of the `KeyWas` mask.
void show_message(std::string_view line1, std::string_view line2, std::uint8_t key_mask);

/// Shows two lines and waits for ESC, ENTER, an arrow or a leave request. True for ENTER.
bool confirm(std::string_view line1, std::string_view line2);
/// Asks whether to change something that the POS controls.
bool confirm_override(std::string_view what);

/// The direction of an arrow key in a choice, where DOWN raises a value.
enum Arrow { arrow_up = -1, arrow_down = 1 };

/// The direction of the last key, which must have been an arrow.
[[nodiscard]] Arrow last_arrow();

enum class OnLeaveRequest { close, stay };

/// Draws and takes arrows by turns, until ENTER (true), ESC or a leave request.
bool adjust(const std::function<void()>& draw, const std::function<void(Arrow)>& move,
            OnLeaveRequest on_leave_request = OnLeaveRequest::close);

/// Gives the value that an arrow leads to.
using Stepping = std::function<int(int value, Arrow arrow)>;
[[nodiscard]] Stepping wrapping(int lowest, int highest);
[[nodiscard]] Stepping stopping_at(int lowest, int highest);

/// `adjust` for a number, which is left as it was last shown whatever the result.
bool choose(int& value, const Stepping& step, const std::function<void()>& draw,
            OnLeaveRequest on_leave_request = OnLeaveRequest::close);

enum class StoredBy { enter, enter_or_update };

/// Takes the digits of a packed number record at an LCD position. False, with the record as it
/// was, when the entry was abandoned.
bool edit_number(std::span<std::uint8_t> record, std::uint8_t position, StoredBy stored_by);

}  // namespace panel
