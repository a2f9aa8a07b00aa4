#include <sim/point_of_sale.h>
#include <support/strprintf.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

constexpr char stx = 0x02;
constexpr char etx = 0x03;
constexpr char eot = 0x04;
constexpr char ack = 0x06;
constexpr char dle = 0x10;
constexpr std::size_t heard_limit = 4096;

constexpr std::string_view generic_poll = "!R";
constexpr std::string_view allied_request = " 0010DISQV r";

struct Traits {
  speed_t speed;
  int highest_number;
};

Traits traits_of(PosProtocol protocol) {
  constexpr Traits traits[] = {{B1200, 8},  {B9600, 9},   {B4800, 9},
                               {B1200, 99}, {B9600, 100}, {B9600, 9999}};
  return traits[static_cast<int>(protocol) - 1];
}

std::string digits_of(std::string_view price) {
  std::string digits(price);
  if (price.size() == 5 && price[1] == '.') digits.erase(1, 1);
  if (price.size() != 5 || digits.size() != 4 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument("a price reads as 3.459, not " + std::string(price));
  }
  return digits;
}

char parity(std::string_view bytes) {
  char result = 0;
  for (const char byte : bytes) result ^= byte;
  return result;
}

char negated_sum(std::string_view bytes) {
  unsigned sum = 0;
  for (const unsigned char byte : bytes) sum += byte;
  return static_cast<char>((256 - sum % 256) | 0x80);
}

std::string with_fletcher_check(std::string_view message) {
  unsigned plain = 0;
  unsigned weighted = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    plain += byte;
    weighted += byte * static_cast<unsigned>(message.size() - i);
  }
  const unsigned first = 255 - (plain + weighted) % 255;
  const unsigned second = 255 - (plain + first) % 255;
  return std::string(message) + static_cast<char>(first) + static_cast<char>(second);
}

std::string stuffed(std::string_view bytes) {
  std::string result;
  for (const char byte : bytes) {
    if (std::string_view("\x02\x03\x04\x05\x06\x07\x10\x15").find(byte) != std::string::npos) {
      result += dle;
    }
    result += byte;
  }
  return result;
}

// `line` is the grade, the service type and the price type.
std::string allied_price(const std::string& line, const std::string& digits) {
  return " 0017DISQVAr01" + line + ' ' + digits;
}

}  // namespace

void PointOfSale::set_protocol(PosProtocol protocol) {
  const Lock lock = settle();
  protocol_ = protocol;
}

void PointOfSale::set_price(Wire& wire, int number, std::string_view price) {
  const Lock lock = settle();
  const std::string message = price_message(number, price);
  if (protocol_ == PosProtocol::allied) {
    allied_prices_[number] = digits_of(price);
  } else {
    send(wire, frame(message));
  }
}

std::string PointOfSale::price_message(int number, std::string_view price) const {
  const Lock lock = settle();
  if (number < 1 || number > traits_of(protocol_).highest_number) {
    throw std::invalid_argument("this POS has no product " + std::to_string(number));
  }
  const std::string digits = digits_of(price);
  switch (protocol_) {
    case PosProtocol::gsite:
      return strprintf("J%d%s", number, digits.c_str());
    case PosProtocol::allied:
      return allied_price(strprintf("%d21", number), digits);
    case PosProtocol::pam1000:
      return strprintf("X00%d100%s", number, digits.c_str());
    case PosProtocol::autogas:
      return strprintf("%02d200%s%s100", number, digits.c_str(), digits.c_str());
    case PosProtocol::sapphire:
      return strprintf("101%02d00%s3", number - 1, digits.c_str());
    default:
      return strprintf("!P,%d,", number) + std::string(price);
  }
}

std::string PointOfSale::frame(std::string_view message) const {
  const Lock lock = settle();
  const std::string enclosed = stx + std::string(message) + etx;
  switch (protocol_) {
    case PosProtocol::gsite:
      return enclosed + parity(enclosed);
    case PosProtocol::allied:
      return stx + stuffed(with_fletcher_check(message)) + etx;
    case PosProtocol::pam1000:
      return enclosed;
    case PosProtocol::autogas:
      return enclosed + parity(message);
    case PosProtocol::sapphire:
      return enclosed + parity(enclosed.substr(1));
    default:
      return enclosed + negated_sum(message) + eot;
  }
}

void PointOfSale::send(Wire& wire, std::string_view bytes) const {
  const Lock lock = settle();
  if (at_speed(wire)) wire.send(to_bytes(bytes));
}

std::string PointOfSale::take_heard() {
  const Lock lock = settle();
  return std::exchange(heard_, {});
}

bool PointOfSale::at_speed(const Wire& wire) const {
  return wire.speed() == traits_of(protocol_).speed;
}

void PointOfSale::receive(ByteView bytes, Wire& wire) {
  if (!at_speed(wire)) return;
  heard_.append(bytes.begin(), bytes.end());
  heard_.erase(0, heard_.size() - std::min(heard_.size(), heard_limit));

  const char last = protocol_ == PosProtocol::generic ? eot : etx;
  for (const auto value : bytes) {
    const auto byte = static_cast<char>(value);
    const bool is_data = std::exchange(escaped_, byte == dle && !escaped_);
    if (!is_data && byte == stx) frame_.clear();
    if (frame_.size() < heard_limit) frame_ += byte;
    if (!is_data && byte == last) respond(std::exchange(frame_, {}), wire);
  }
}

void PointOfSale::respond(const std::string& heard, Wire& wire) {
  const Request request{.text = heard};
  note(request);
  const auto reply = [&](const std::string& bytes) {
    answer(wire, to_bytes(bytes), fault_for(request));
  };
  if (protocol_ == PosProtocol::generic && heard == frame(generic_poll)) reply({ack});
  if (protocol_ != PosProtocol::allied) return;

  const std::string line = heard.substr(std::min(heard.size(), 1 + allied_request.size()), 3);
  if (heard != frame(std::string(allied_request) + line)) return;
  const auto price = allied_prices_.find(line[0] - '0');
  if (price != allied_prices_.end()) reply(ack + frame(allied_price(line, price->second)));
}

}  // namespace sim
