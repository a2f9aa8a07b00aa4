#include <sim/radio_modem.h>
#include <support/strprintf.h>
#include <tansy/text.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

constexpr std::string_view escape = "+++";
constexpr std::string_view broadcast_address = "000000000000FFFF";
constexpr std::size_t half_size = 8;
constexpr std::size_t max_name_size = 20;
constexpr char accepted[] = "OK";
constexpr char refused[] = "ERROR";

RadioModem::Settings factory_settings() {
  return {{"AP", "0"},  {"BD", "3"},    {"BR", "1"}, {"CE", "0"},    {"CM", "3FFFFFFFFFFFF"},
          {"CT", "64"}, {"D0", "1"},    {"D1", "0"}, {"D3", "0"},    {"D4", "0"},
          {"D5", "1"},  {"D9", "1"},    {"DH", "0"}, {"DL", "FFFF"}, {"GT", "3E8"},
          {"HP", "0"},  {"ID", "7FFF"}, {"MT", "3"}, {"NB", "0"},    {"NI", " "},
          {"P5", "1"},  {"PL", "2"},    {"RR", "A"}, {"SB", "0"},    {"TO", "40"}};
}

std::string padded(const std::string& digits) {
  return std::string(half_size - std::min(half_size, digits.size()), '0') + digits;
}

/// The value as the modem keeps it; nothing when it is refused.
std::optional<std::string> setting_value(const std::string& code, const std::string& parameter) {
  if (code == "NI") {
    return parameter.size() <= max_name_size ? std::optional(parameter) : std::nullopt;
  }
  const std::string digits = tansy::trim_left(parameter, " 0");
  if (digits.find_first_not_of("0123456789ABCDEF") != digits.npos) return std::nullopt;
  return digits.empty() ? "0" : digits;
}

/// The way back through a client radio.
class ClientWire : public Wire {
 public:
  ClientWire(Wire& line, std::string& name) : line_(line), name_(name) {}

  void send(Bytes bytes, std::chrono::milliseconds delay) override {
    line_.send(std::move(bytes), delay);
  }
  void babble(std::weak_ptr<void> cause) override { line_.babble(std::move(cause)); }
  void unplug() override { line_.unplug(); }
  speed_t speed() const override { return B19200; }
  void rename_radio(std::string_view name) override { name_ = name; }

 private:
  Wire& line_;
  std::string& name_;
};

}  // namespace

RadioModem::RadioModem(std::string address)
    : address_(std::move(address)), stored_(factory_settings()) {
  stored_["BD"] = "4";
  stored_["NI"] = "Server";
  restart();
}

void RadioModem::add_client(std::string address, std::string name, Device& device) {
  const Lock lock = settle();
  clients_.push_back({std::move(address), std::move(name), &device});
}

void RadioModem::set_reachable(const std::string& address, bool reachable) {
  const Lock lock = settle();
  client(address).reachable = reachable;
}

std::string RadioModem::client_name(const std::string& address) {
  const Lock lock = settle();
  return client(address).name;
}

void RadioModem::set_power(bool on) {
  const Lock lock = settle();
  powered_ = on;
  if (!on) restart();
}

void RadioModem::store(const std::string& code, std::string value) {
  const Lock lock = settle();
  stored_.at(code) = std::move(value);
  restart();
}

void RadioModem::set_signal(std::uint8_t value) {
  const Lock lock = settle();
  signal_ = value;
}

void RadioModem::set_inputs(std::uint16_t digital, std::uint16_t analog) {
  const Lock lock = settle();
  digital_inputs_ = digital;
  analog_input_ = analog;
}

bool RadioModem::in_command_mode() const {
  const Lock lock = settle();
  return command_mode_;
}

std::string RadioModem::destination() const {
  const Lock lock = settle();
  return padded(applied_.at("DH")) + padded(applied_.at("DL"));
}

RadioModem::Settings RadioModem::applied() const {
  const Lock lock = settle();
  return applied_;
}

RadioModem::Settings RadioModem::stored() const {
  const Lock lock = settle();
  return stored_;
}

void RadioModem::receive(ByteView bytes, Wire& wire) {
  if (!powered_ || wire.speed() != speed_) return;
  for (const std::uint8_t byte : bytes) {
    command_mode_ ? take_command_byte(byte, wire) : take_data_byte(byte, wire);
  }
  // Only a pause after it makes an escape. A real modem would have left a forgotten command mode by
  // now, so there it counts whatever came before it.
  if (command_mode_ ? held_.ends_with(escape) : held_ == escape) {
    held_.clear();
    serve(std::string(escape), wire);
  }
}

void RadioModem::take_data_byte(std::uint8_t byte, Wire& wire) {
  held_ += static_cast<char>(byte);
  const std::optional<Frame> frame = scanner_.feed(byte);
  if (scanner_.in_frame() || escape.starts_with(held_)) return;
  const Bytes data = to_bytes(std::exchange(held_, {}));
  if (!frame || lets_frame_pass(*frame, wire)) forward(data, wire);
}

bool RadioModem::lets_frame_pass(const Frame& frame, Wire& wire) {
  const Request request{.frame = frame};
  note(request);
  const FaultKind fault = fault_for(request).kind;
  if (fault == FaultKind::unplug) wire.unplug();
  return fault != FaultKind::unplug && fault != FaultKind::silence;
}

void RadioModem::forward(ByteView bytes, Wire& wire) {
  const std::string address = destination();
  for (Client& client : clients_) {
    ClientWire way_back(wire, client.name);
    const bool addressed = address == client.address || address == broadcast_address;
    if (addressed && client.reachable) client.device->receive(bytes, way_back);
  }
}

void RadioModem::take_command_byte(std::uint8_t byte, Wire& wire) {
  if (byte == '\r') return serve(std::exchange(held_, {}), wire);
  held_ += static_cast<char>(byte);
}

void RadioModem::serve(const std::string& command, Wire& wire) {
  const Request request{.text = command};
  note(request);
  const Fault fault = fault_for(request);
  answer(wire, to_bytes((fault.lets_request_through() ? execute(command) : refused) + '\r'), fault);
}

std::string RadioModem::execute(const std::string& command) {
  if (command == escape) {
    command_mode_ = true;
    return accepted;
  }
  if (!command.starts_with("AT")) return refused;
  const std::string code = command.substr(2, 2);
  const std::string parameter = command.substr(2 + code.size());
  if (parameter.empty()) return act(code) ? accepted : query(code).value_or(refused);

  const std::optional<std::string> value = setting_value(code, parameter);
  if (!value || !entered_.contains(code)) return refused;
  entered_[code] = *value;
  return accepted;
}

bool RadioModem::act(const std::string& code) {
  if (code == "AC") {
    applied_ = entered_;
  } else if (code == "CN") {
    leave_command_mode();
  } else if (code == "WR") {
    stored_ = entered_;
  } else if (code == "RE") {
    entered_ = factory_settings();
  } else if (code == "FR") {
    restart();
  } else {
    return false;
  }
  return true;
}

std::optional<std::string> RadioModem::query(const std::string& code) const {
  if (entered_.contains(code)) return entered_.at(code);
  if (code == "DB") return strprintf("%02X", signal_);
  if (code == "CK") return "0000";
  if (code == "ED") return "5A,5C,5B";
  if (code == "SH") return tansy::trim_left(address_.substr(0, half_size), "0");
  if (code == "SL") return address_.substr(half_size);
  if (code == "IS") return strprintf("01\r0002\r01\r%04X\r%04X", digital_inputs_, analog_input_);
  if (code == "ND") return list_clients();
  return std::nullopt;
}

std::string RadioModem::list_clients() const {
  std::string list;
  for (const Client& client : clients_) {
    if (!client.reachable) continue;
    list += tansy::cat("FFFE\r", client.address.substr(0, half_size), '\r',
                       client.address.substr(half_size), '\r', client.name,
                       "\rFFFE\r01\r00\rC105\r101E\r\r");
  }
  return list;
}

RadioModem::Client& RadioModem::client(const std::string& address) {
  const auto found = std::ranges::find(clients_, address, &Client::address);
  if (found == clients_.end()) throw std::out_of_range("no client radio " + address);
  return *found;
}

void RadioModem::leave_command_mode() {
  applied_ = entered_;
  speed_ = applied_.at("BD") == "4" ? B19200 : B9600;
  command_mode_ = false;
}

void RadioModem::restart() {
  entered_ = stored_;
  leave_command_mode();
  scanner_ = {};
  held_.clear();
}

}  // namespace sim
