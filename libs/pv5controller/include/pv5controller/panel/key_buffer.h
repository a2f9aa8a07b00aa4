#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace pv5controller {

struct KeyPress {
  std::uint8_t byte = 0;  ///< The key number, with `key_pressed` for a fresh press.
  bool forced = false;    ///< Made by the program and not by the operator.
};

/// The presses that wait for a poll, oldest first. Any thread may call it.
class KeyBuffer {
 public:
  static constexpr std::size_t capacity = 9;

  /// A full buffer drops the operator's press; a forced one takes the place of the newest.
  void push(KeyPress press);
  /// Makes a press that was taken the next one again.
  void put_back(KeyPress press);

  [[nodiscard]] std::optional<KeyPress> peek() const;
  /// Drops the oldest press, if there is one.
  void pop();

 private:
  mutable std::mutex mutex_;
  std::deque<KeyPress> presses_;
};

}  // namespace pv5controller
