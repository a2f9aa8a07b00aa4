#include <sim/legacy_radio.h>
#include <support/strprintf.h>

#include <cctype>
#include <utility>

namespace sim {

void LegacyRadio::set_entry(std::size_t entry, std::string address, Device& network,
                            std::uint16_t signal) {
  const Lock lock = settle();
  table_.at(entry) = {std::move(address), signal, &network};
}

void LegacyRadio::clear_entry(std::size_t entry) {
  const Lock lock = settle();
  table_.at(entry) = {};
}

void LegacyRadio::withhold_table() {
  const Lock lock = settle();
  has_table_ = false;
  selected_ = 0;
}

std::size_t LegacyRadio::selected() const {
  const Lock lock = settle();
  return selected_;
}

void LegacyRadio::receive(ByteView bytes, Wire& wire) {
  for (const std::uint8_t byte : bytes) {
    if (const std::optional<Frame> frame = scanner_.feed(byte)) {
      forward(*frame, wire);
    } else if (!scanner_.in_frame()) {
      take_text_byte(byte, wire);
    }
  }
}

void LegacyRadio::forward(const Frame& frame, Wire& wire) {
  command_.clear();
  note({.frame = frame});
  if (Device* const network = table_[selected_].network) network->receive(encode(frame), wire);
}

void LegacyRadio::take_text_byte(std::uint8_t byte, Wire& wire) {
  if (byte == '\r') return serve(std::exchange(command_, {}), wire);
  if (std::isprint(byte)) command_ += static_cast<char>(byte);
}

void LegacyRadio::serve(const std::string& command, Wire& wire) {
  const Request request{.text = command};
  note(request);
  const Fault fault = fault_for(request);
  answer(wire, to_bytes(fault.lets_request_through() ? execute(command) : "Invalid\r\n"), fault);
}

std::string LegacyRadio::execute(const std::string& command) {
  // An escape meant for the other kind of radio has no line end, and so comes before the command.
  if (command.ends_with("+R")) return "SERVER\r\n";
  if (command.starts_with("ATFP")) return "Writing settings\r\nWrite successful\r\n";
  if (!has_table_) return {};
  if (command == "ATD") return list_entries();
  for (std::size_t entry = 0; entry < table_.size(); ++entry) {
    if (command == strprintf("ATN%02zu", entry)) selected_ = entry;
  }
  return {};
}

std::string LegacyRadio::list_entries() const {
  std::string list;
  for (const Entry& entry : table_) {
    list += strprintf("%s,%04X\r\n", entry.address.c_str(), entry.signal);
  }
  return list;
}

}  // namespace sim
