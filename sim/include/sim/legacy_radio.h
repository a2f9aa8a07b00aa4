#pragma once

#include <sim/device.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

/// A server radio of the earlier generation, with a table of four networks. Entry 0 is selected at
/// first. A fault strikes a text command by its `text`; frames always pass.
class LegacyRadio : public Device {
 public:
  /// Puts a network into the table under an address of twelve upper-case digits.
  /// The device must outlive the radio.
  void set_entry(std::size_t entry, std::string address, Device& network,
                 std::uint16_t signal = 0x0100);
  void clear_entry(std::size_t entry);
  /// Makes it the variant that does not answer "ATD" and always reaches entry 0.
  void withhold_table();

  [[nodiscard]] std::size_t selected() const;

  void receive(ByteView bytes, Wire& wire) override;

 private:
  struct Entry {
    std::string address = "000000000000";
    std::uint16_t signal = 0xFFFF;
    Device* network = nullptr;
  };

  void forward(const Frame& frame, Wire& wire);
  void take_text_byte(std::uint8_t byte, Wire& wire);
  void serve(const std::string& command, Wire& wire);
  [[nodiscard]] std::string execute(const std::string& command);
  [[nodiscard]] std::string list_entries() const;

  std::array<Entry, 4> table_;
  std::size_t selected_ = 0;
  bool has_table_ = true;
  FrameScanner scanner_;
  std::string command_;
};

}  // namespace sim
