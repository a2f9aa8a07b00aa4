#pragma once

#include <sim/device.h>
#include <sim/module.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

/// A chain of current-generation displays. Only its first module hears the controller, unless the
/// pass-through is open or a command is wrapped. It is open from power-on until the first
/// pass-through command, so that the controller's broadcast at start reaches every module.
///
/// Displays and modules are counted from 1, frames from 0. A fault's `address` is the linear
/// address of the module that a frame names; for a wrapped command that is the first module.
class ModuleChain : public Device {
 public:
  enum class Bootloader { off, current, earlier };

  struct Passthrough {
    bool open = true;
    bool second_flag = false;
    std::uint8_t option = 0;
  };

  struct Upload {
    Bootloader bootloader = Bootloader::off;
    std::uint8_t command = 0;  ///< the one that started it, 39 to 42
    std::string header{};
    std::string file{};
    std::optional<std::uint16_t> last_block{};
  };

  /// The number of modules of each display: {2, 2, 1} makes three displays.
  explicit ModuleChain(const std::vector<int>& display_sizes);

  /// What `Module::shown` gives for the display, or "garbled" when its modules disagree.
  [[nodiscard]] std::string shown(int display, int frame = 0) const;
  /// The same for every display.
  [[nodiscard]] std::vector<std::string> all_shown(int frame = 0) const;

  [[nodiscard]] std::vector<Module> modules() const;
  [[nodiscard]] Module module(int linear_address) const;
  [[nodiscard]] Passthrough passthrough() const;
  /// The latest upload, which stays when the bootloader is left.
  [[nodiscard]] Upload upload() const;
  /// The body of the last command 115.
  [[nodiscard]] std::string server_address() const;

  void change_module(int linear_address, const std::function<void(Module&)>& change);
  /// Cuts a display off. Without its first display the whole chain is silent.
  void set_silent(int display, bool silent = true);

  /// Sets the pass-through as a command 48 would, without a frame on the line.
  void set_passthrough(Passthrough state);

  /// Makes it a variant that lacks a command: 230 for the wrapper, 41 for the current bootloader.
  void set_unsupported(std::uint8_t command);

  /// How many polls find addressing in progress, and the state that it then ends in.
  void set_addressing(int busy_polls, std::uint8_t final_state = 3);
  /// The same for each wrapped command. One for a module that is absent ends in 4.
  void set_wrapper(int busy_polls, std::uint8_t final_status = 3);

  void receive(ByteView bytes, Wire& wire) override;

 private:
  /// Something that the controller starts and then polls.
  struct Task {
    int busy_polls = 1;
    std::uint8_t planned_result = 3;
    int polls_left = 0;
    std::uint8_t result = 0;

    void start(std::uint8_t with_result);
    std::uint8_t poll();
  };

  void serve(const Frame& frame, Wire& wire);
  [[nodiscard]] std::vector<Module*> named_by(std::uint8_t address, std::uint16_t target);
  [[nodiscard]] std::vector<Module*> hearers_of(const Frame& frame);
  [[nodiscard]] std::optional<Bytes> execute(const Bytes& payload, Module& module, Wire& wire);
  [[nodiscard]] std::optional<Bytes> execute_as_first(const Bytes& payload, Wire& wire);
  [[nodiscard]] std::optional<Bytes> execute_anywhere(const Bytes& payload, Module& module);
  [[nodiscard]] std::optional<Bytes> relay(const Bytes& payload);
  [[nodiscard]] Bytes report_addressing();
  [[nodiscard]] Bytes report_wrapper();
  [[nodiscard]] Bytes take_block(const Bytes& payload);

  std::vector<Module> modules_;
  std::set<std::uint8_t> unsupported_;
  Passthrough passthrough_;
  Task addressing_;
  Task wrapper_;
  Bytes wrapped_reply_;
  Upload upload_;
  std::string server_address_;
  FrameScanner scanner_;
};

}  // namespace sim
