#pragma once

#include <pylon/client.h>
#include <pylon/subsystem.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>
#include <sim/line.h>
#include <sim/module_chain.h>
#include <sim/point_of_sale.h>
#include <station/events.h>
#include <station/process.h>
#include <support/eventually.h>

#include <chrono>
#include <functional>
#include <optional>

namespace station {

/// Polls the condition until it holds; false when the time is up. A look may ask the controller,
/// so the looks grow as rare as one in 50 ms.
[[nodiscard]] inline bool eventually(
    const std::function<bool()>& condition,
    std::chrono::milliseconds patience = std::chrono::seconds(100)) {
  return support::eventually(condition, patience, std::chrono::milliseconds(50));
}

/// The delivered controller program at a simulated filling station: three displays on the first
/// RS-485 port, nothing on the second, a G-Site POS and the service button. It must run in the
/// sandbox. Whatever does not come about in time throws std::runtime_error.
class Station {
 public:
  /// The controller writes to the output file, or to our terminal when there is none.
  explicit Station(std::string output_file = "/tmp/controller.out");

  /// Starts another copy of the program, which the station does not look after.
  [[nodiscard]] std::unique_ptr<Process> launch() const;

  /// Starts the controller and waits until it answers.
  void start();

  /// Waits until the start-up screens, and any detection or configuration, are over.
  void wait_until_ready();

  /// Asks the controller to stop and returns its exit status.
  int stop(std::chrono::milliseconds patience = std::chrono::seconds(100));

  /// Detects and configures the displays as an installer does in the web interface. On each network
  /// display n then shows price line n. Its uuid is "<port>-<n>", as "485A-1".
  void install_sign();

  /// Puts lines 1 to 8 under the control of the POS.
  void connect_pos();
  void send_pos_price(int line, std::string_view price);
  void put_price(int line, const std::string& price);

  void hold_button(bool pressed);

  template <typename T>
  [[nodiscard]] T get(std::string_view path) const {
    if (const auto value = client->get_as<T>(path, patience())) return *value;
    throw std::runtime_error("cannot get " + std::string(path));
  }

  void put(std::string_view path, const google::protobuf::Message& value) const;

  [[nodiscard]] static tansy::Duration patience() { return tansy::Seconds(30); }

  sim::ModuleChain sign{{2, 2, 2}};
  sim::PointOfSale pos{sim::PosProtocol::gsite};
  sim::Line sign_line{sign};
  sim::Line pos_line{pos};
  sim::Line spare_line;  ///< the second sign port, with nothing attached

  /// Given to the controller at its next start, beside what it always gets.
  std::vector<std::string> options, environment;

  pylon::ZmqSubsystem messaging{nullptr};
  std::shared_ptr<Events> events = std::make_shared<Events>();
  std::shared_ptr<pylon::Client> client;
  std::unique_ptr<Process> controller;

 private:
  void await(const char* what, const std::function<bool()>& condition);

  std::string output_file_;
};

}  // namespace station
