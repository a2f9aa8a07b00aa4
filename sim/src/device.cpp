#include <sim/device.h>

#include <algorithm>
#include <utility>

namespace sim {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t record_limit = 100'000;

constexpr std::uint8_t refusal_tag = 0x02;
constexpr std::uint8_t unrelated_command = 0x7E;
constexpr std::size_t longest_payload = 255;
constexpr std::size_t piece_count = 3;
constexpr auto pause_between_pieces = 20ms;

bool matches(const Fault& fault, const Request& request, std::optional<int> address) {
  return fault.count != 0 && (!fault.command || fault.command == request.command()) &&
         (!fault.address || fault.address == address) && request.text.starts_with(fault.text);
}

void spoil_contents(Frame& reply, const Fault& fault) {
  if (fault.kind == FaultKind::refusal) reply.tag = (reply.tag & 0xF0) | refusal_tag;
  if (fault.kind == FaultKind::wrong_command && !reply.payload.empty()) {
    reply.payload.front() = unrelated_command;
  }
  if (fault.kind == FaultKind::short_payload) {
    reply.payload.resize(std::min(reply.payload.size(), fault.length));
  }
  if (fault.kind == FaultKind::long_payload) reply.payload.resize(longest_payload);
}

void send_in_pieces(Wire& wire, ByteView bytes) {
  const std::size_t piece_size = bytes.size() / piece_count + 1;
  while (!bytes.empty()) {
    const ByteView piece = bytes.first(std::min(piece_size, bytes.size()));
    wire.send({piece.begin(), piece.end()}, pause_between_pieces);
    bytes = bytes.subspan(piece.size());
  }
}

}  // namespace

std::optional<std::uint8_t> Request::command() const {
  if (!frame || frame->payload.empty()) return {};
  return frame->payload.front();
}

std::vector<Request> Device::record() const {
  const Lock lock = settle();
  return {record_.begin(), record_.end()};
}

std::vector<Frame> Device::frames(std::optional<std::uint8_t> command) const {
  std::vector<Frame> frames;
  for (const Request& request : record()) {
    if (request.frame && (!command || request.command() == command)) {
      frames.push_back(*request.frame);
    }
  }
  return frames;
}

std::vector<std::string> Device::texts() const {
  std::vector<std::string> texts;
  for (const Request& request : record()) {
    if (!request.frame) texts.push_back(request.text);
  }
  return texts;
}

void Device::clear_record() {
  const Lock lock = settle();
  record_.clear();
}

void Device::inject(Fault fault) {
  const Lock lock = settle();
  faults_.push_back(std::move(fault));
}

void Device::clear_faults() {
  const Lock lock = settle();
  faults_.clear();
  noise_.reset();
}

void Device::note(Request request) {
  if (record_.size() == record_limit) record_.pop_front();
  record_.push_back(std::move(request));
}

Fault Device::fault_for(const Request& request, std::optional<int> address) {
  for (Fault& fault : faults_) {
    if (!matches(fault, request, address)) continue;
    if (fault.skip > 0) {
      --fault.skip;
      continue;
    }
    if (fault.count) --*fault.count;
    return fault;
  }
  return {};
}

void Device::answer(Wire& wire, Frame reply, const Fault& fault) {
  if (fault.kind == FaultKind::crossed_reply) {
    answer(wire, reply, {.kind = FaultKind::wrong_command});
    return answer(wire, reply, {.kind = FaultKind::delayed, .delay = fault.delay});
  }
  spoil_contents(reply, fault);
  Bytes bytes = encode(reply);
  if (fault.kind == FaultKind::bad_checksum) ++bytes.back();
  answer(wire, std::move(bytes), fault);
}

void Device::answer(Wire& wire, Bytes reply, const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::silence:
    case FaultKind::lost_reply:
      return;
    case FaultKind::unplug:
      return wire.unplug();
    case FaultKind::noise:
      noise_ = std::make_shared<bool>();
      return wire.babble(noise_);
    case FaultKind::split:
      return send_in_pieces(wire, reply);
    case FaultKind::delayed:
      return wire.send(std::move(reply), fault.delay);
    case FaultKind::stray_bytes:
      wire.send({0x00, 0x55, 0x13, 0xFF});
      return wire.send(std::move(reply));
    default:
      return wire.send(std::move(reply));
  }
}

}  // namespace sim
