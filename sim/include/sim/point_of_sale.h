#pragma once

#include <sim/device.h>

#include <map>
#include <string>
#include <string_view>

namespace sim {

/// Numbered as the price modes of the "/pos" resource.
enum class PosProtocol { gsite = 1, allied, pam1000, autogas, sapphire, generic };

/// A station's point-of-sale system. It acknowledges the Generic poll and answers the Allied price
/// requests. While the line has another speed than its protocol, nothing gets through either way.
class PointOfSale : public Device {
 public:
  explicit PointOfSale(PosProtocol protocol) : protocol_(protocol) {}

  void set_protocol(PosProtocol protocol);

  /// Sends a price, or under Allied keeps it until the sign asks. `number` is the category, grade,
  /// sign number or product, which by default is the sign's line counted from 1.
  /// Throws std::invalid_argument unless the price reads as "3.459" and the protocol has room for
  /// the number.
  void set_price(Wire& wire, int number, std::string_view price);

  /// The message that `set_price` sends.
  [[nodiscard]] std::string price_message(int number, std::string_view price) const;

  /// A message with the framing and the check bytes of the protocol.
  [[nodiscard]] std::string frame(std::string_view message) const;

  /// Sends bytes as they are.
  void send(Wire& wire, std::string_view bytes) const;

  /// What the sign has sent since the last call, up to its latest 4096 bytes.
  [[nodiscard]] std::string take_heard();

  void receive(ByteView bytes, Wire& wire) override;

 private:
  [[nodiscard]] bool at_speed(const Wire& wire) const;
  void respond(const std::string& frame, Wire& wire);

  PosProtocol protocol_;
  std::map<int, std::string> allied_prices_;
  std::string heard_;
  std::string frame_;
  bool escaped_ = false;
};

}  // namespace sim
