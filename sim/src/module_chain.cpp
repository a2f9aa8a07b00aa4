#include <sim/module_chain.h>

#include <algorithm>

#include "module_protocol.h"
#include "payload.h"

namespace sim {
namespace {

using namespace module_command;

constexpr std::uint8_t acknowledgement_tag = 0x01;
constexpr std::uint8_t identify_tag = 0x03;
constexpr std::uint8_t first_legacy_address = 0xB0;

constexpr std::uint8_t busy = 2;
constexpr std::uint8_t module_absent = 4;
constexpr std::uint8_t block_echo = 3;

bool is_identify(const Frame& frame) { return frame == Frame{0, identify_tag}; }

std::uint16_t target_of(const Frame& frame) {
  if (is_identify(frame)) return 1;
  return byte_at(frame.payload, 0) == store_prices ? 0 : word_at(frame.payload, 2);
}

Writer reply_head(std::uint8_t command, std::uint16_t target, std::uint8_t second_byte = 0) {
  return Writer().byte(command).byte(second_byte).word(target);
}

Bytes acknowledgement(const Bytes& payload) {
  if (payload.empty()) return {};
  return reply_head(payload.front(), word_at(payload, 2)).done();
}

Bytes unsupported_reply() { return reply_head(unsupported, 1).done(); }

}  // namespace

void ModuleChain::Task::start(std::uint8_t with_result) {
  polls_left = busy_polls;
  result = with_result;
}

std::uint8_t ModuleChain::Task::poll() {
  if (polls_left == 0) return result;
  --polls_left;
  return busy;
}

ModuleChain::ModuleChain(const std::vector<int>& display_sizes) {
  int display = 0;
  for (const int size : display_sizes) {
    ++display;
    for (int node = 1; node <= size; ++node) {
      modules_.emplace_back(static_cast<int>(modules_.size()) + 1, display, node);
    }
  }
}

std::string ModuleChain::shown(int display, int frame) const {
  std::set<std::string> texts;
  for (const Module& module : modules()) {
    if (module.display == display) texts.insert(module.shown(frame));
  }
  return texts.size() == 1 ? *texts.begin() : "garbled";
}

std::vector<std::string> ModuleChain::all_shown(int frame) const {
  std::vector<std::string> texts;
  for (const Module& module : modules()) {
    if (module.node == 1) texts.push_back(shown(module.display, frame));
  }
  return texts;
}

std::vector<Module> ModuleChain::modules() const {
  const Lock lock = settle();
  return modules_;
}

Module ModuleChain::module(int linear_address) const { return modules().at(linear_address - 1); }

ModuleChain::Passthrough ModuleChain::passthrough() const {
  const Lock lock = settle();
  return passthrough_;
}

ModuleChain::Upload ModuleChain::upload() const {
  const Lock lock = settle();
  return upload_;
}

std::string ModuleChain::server_address() const {
  const Lock lock = settle();
  return server_address_;
}

void ModuleChain::change_module(int linear_address, const std::function<void(Module&)>& change) {
  const Lock lock = settle();
  change(modules_.at(linear_address - 1));
}

void ModuleChain::set_silent(int display, bool silent) {
  const Lock lock = settle();
  for (Module& module : modules_) {
    if (module.display == display) module.silent = silent;
  }
}

void ModuleChain::set_passthrough(Passthrough state) {
  const Lock lock = settle();
  passthrough_ = state;
}

void ModuleChain::set_unsupported(std::uint8_t command) {
  const Lock lock = settle();
  unsupported_.insert(command);
}

void ModuleChain::set_addressing(int busy_polls, std::uint8_t final_state) {
  const Lock lock = settle();
  addressing_ = {busy_polls, final_state};
}

void ModuleChain::set_wrapper(int busy_polls, std::uint8_t final_status) {
  const Lock lock = settle();
  wrapper_ = {busy_polls, final_status};
}

void ModuleChain::receive(ByteView bytes, Wire& wire) {
  for (const std::uint8_t byte : bytes) {
    const bool takes_text = upload_.bootloader == Bootloader::earlier;
    if (takes_text) upload_.file += static_cast<char>(byte);
    const std::optional<Frame> frame = scanner_.feed(byte);
    if (!frame) continue;
    if (takes_text) {
      upload_.file.resize(upload_.file.size() - encode(*frame).size());
      upload_.bootloader = Bootloader::off;
    }
    serve(*frame, wire);
  }
}

void ModuleChain::serve(const Frame& frame, Wire& wire) {
  const Request request{.frame = frame};
  note(request);
  const std::vector<Module*> hearers = hearers_of(frame);
  if (hearers.empty()) return;

  const bool for_all = target_of(frame) == 0;
  const Fault fault =
      for_all ? fault_for(request) : fault_for(request, hearers.front()->linear_address);
  std::optional<Bytes> reply = acknowledgement(frame.payload);
  if (fault.lets_request_through() && !is_identify(frame)) {
    for (Module* module : hearers) reply = execute(frame.payload, *module, wire);
  }
  if ((reply && !for_all) || fault.kind == FaultKind::unplug) {
    answer(wire, Frame{frame.address, acknowledgement_tag, *reply}, fault);
  }
}

std::vector<Module*> ModuleChain::named_by(std::uint8_t address, std::uint16_t target) {
  std::vector<Module*> named;
  for (Module& module : modules_) {
    if (module.silent || (address != 0 && module.display != address)) continue;
    const int number = address == 0 ? module.linear_address : module.node;
    if (target == 0 || target == number) named.push_back(&module);
  }
  return named;
}

std::vector<Module*> ModuleChain::hearers_of(const Frame& frame) {
  if (modules_.empty() || modules_.front().silent) return {};
  if (frame.address >= first_legacy_address) return {};
  if (frame.payload.empty() && !is_identify(frame)) return {};
  std::vector<Module*> hearers = named_by(frame.address, target_of(frame));
  if (!passthrough_.open) {
    std::erase_if(hearers, [](const Module* module) { return module->linear_address != 1; });
  }
  return hearers;
}

// Returns the reply's payload, or none when there is to be no reply.
std::optional<Bytes> ModuleChain::execute(const Bytes& payload, Module& module, Wire& wire) {
  if (unsupported_.contains(payload.front())) return unsupported_reply();
  if (auto reply = execute_anywhere(payload, module)) return reply;
  if (module.linear_address == 1) return execute_as_first(payload, wire);
  return payload.front() == module_command::passthrough ? acknowledgement(payload)
                                                        : unsupported_reply();
}

// Returns none for a command that is not one of those that every module knows.
std::optional<Bytes> ModuleChain::execute_anywhere(const Bytes& payload, Module& module) {
  const std::uint8_t command = payload.front();
  if (command == get_status) return module.status_reply();
  if (command == get_configuration) return module.configuration_reply();
  if (!module.apply(payload)) return std::nullopt;

  if (command == show_prices) {
    for (Module* fellow : named_by(module.display, 0)) fellow->apply(payload);
  }
  if (command == display_mode && module.display_mode == normal_mode) {
    upload_.bootloader = Bootloader::off;
  }
  return acknowledgement(payload);
}

std::optional<Bytes> ModuleChain::execute_as_first(const Bytes& payload, Wire& wire) {
  const std::uint8_t command = payload.front();
  const std::string body = text_from(payload, body_offset);
  switch (command) {
    case module_command::passthrough:
      passthrough_ = {byte_at(payload, 4) != 0, byte_at(payload, 5) != 0, byte_at(payload, 1)};
      break;
    case start_addressing:
      addressing_.start(addressing_.planned_result);
      return std::nullopt;
    case addressing_status:
      return report_addressing();
    case wrapper:
      return relay(payload);
    case wrapper_status:
      return report_wrapper();
    case module_command::server_address:
      server_address_ = body;
      break;
    case signal_leds:
      break;
    case rename_radio:
      wire.rename_radio(body.substr(0, body.find('\0')));
      break;
    case firmware_upload:
    case font_upload:
      upload_ = {Bootloader::current, command, body};
      break;
    case earlier_firmware_upload:
    case earlier_font_upload:
      upload_ = {Bootloader::earlier, command, body};
      return std::nullopt;
    case file_block:
      return take_block(payload);
    default:
      return unsupported_reply();
  }
  return acknowledgement(payload);
}

std::optional<Bytes> ModuleChain::relay(const Bytes& payload) {
  const std::uint8_t command = byte_at(payload, 4);
  const std::uint8_t address = byte_at(payload, 6);
  const std::uint16_t target = word_at(payload, 7);
  const Bytes inner = reply_head(command, target, byte_at(payload, 5))
                          .bytes(to_bytes(text_from(payload, 9)))
                          .done();

  const std::vector<Module*> named = named_by(address, target);
  wrapped_reply_.clear();
  for (Module* module : named) {
    wrapped_reply_ = execute_anywhere(inner, *module).value_or(unsupported_reply());
  }
  wrapper_.start(named.empty() ? module_absent : wrapper_.planned_result);
  if (command == blank && address == 1) return std::nullopt;
  return acknowledgement(payload);
}

Bytes ModuleChain::report_addressing() {
  Writer reply = reply_head(addressing_status, 1);
  reply.byte(addressing_.poll()).word(modules_.back().linear_address).byte(modules_.back().display);
  return reply.done();
}

Bytes ModuleChain::report_wrapper() {
  const std::uint8_t status = wrapper_.poll();
  Writer reply = reply_head(wrapper_status, 1).byte(0).byte(status);
  if (status != busy) reply.bytes(wrapped_reply_);
  return reply.done();
}

Bytes ModuleChain::take_block(const Bytes& payload) {
  if (upload_.bootloader != Bootloader::current) return unsupported_reply();
  const std::uint16_t block = word_at(payload, body_offset);
  if (upload_.last_block != block) upload_.file += text_from(payload, body_offset + 2);
  upload_.last_block = block;
  return reply_head(file_block, 1, block_echo).word(block).done();
}

}  // namespace sim
