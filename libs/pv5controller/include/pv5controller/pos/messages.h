// Decoders of the POS messages, free of I/O.
#pragma once

#include <pv5controller/pos/packet.h>
#include <pv5controller/records.h>
#include <optional>
#include <string_view>

namespace pv5controller {

/// A price message. A protocol fills the fields by which it names a line.
struct PosPrice {
  data3_s price;
  std::uint16_t line = 0;
  std::uint8_t grade = 0;
  std::uint8_t service_type = 0;
  std::uint8_t price_type = 0;
};

/// Each gives none for a packet that is not a well-formed price message. The price is `style` with
/// new digits, packed for its layout, and the tenths digit is 9 whatever the POS sent.
[[nodiscard]] std::optional<PosPrice> decode_gsite_price(const PosPacket& packet, data3_s style);
[[nodiscard]] std::optional<PosPrice> decode_pam1000_price(const PosPacket& packet, data3_s style);
[[nodiscard]] std::optional<PosPrice> decode_sapphire_price(const PosPacket& packet, data3_s style);
[[nodiscard]] std::optional<PosPrice> decode_generic_price(const PosPacket& packet, data3_s style);

/// As above, but an even layout keeps the fourth digit that the POS sent.
[[nodiscard]] std::optional<PosPrice> decode_allied_price(const PosPacket& packet, data3_s style);

/// As above, but a tenths digit of 0 is not turned into 9.
[[nodiscard]] std::optional<PosPrice> decode_autogas_price(const PosPacket& packet, data3_s style);

/// A message of the Generic protocol, split at its commas.
struct GenericMessage {
  explicit GenericMessage(const PosPacket& packet);

  std::string command;
  std::vector<std::string> fields;
};

}  // namespace pv5controller
