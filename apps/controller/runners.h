// The owners of the long-lived threads. Making one starts its thread. Destroying one requests the
// program's stop, which all three follow, and waits for the thread.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "panel/services.h"

/// Runs the front panel. The program ends with it, and with a failure status when it cannot start.
class MainRunner {
 public:
  MainRunner(panel::Services services, std::string sudo_password_file);
  ~MainRunner();

 private:
  std::jthread thread_;
};

namespace nusa {

class ButtonInput;

class NetworkStatusRunner {
 public:
  explicit NetworkStatusRunner(std::shared_ptr<NetworkStatus> network_status);
  ~NetworkStatusRunner();

 private:
  std::jthread thread_;
};

class ButtonInputRunner {
 public:
  explicit ButtonInputRunner(std::shared_ptr<ButtonInput> button_input);
  ~ButtonInputRunner();

 private:
  std::jthread thread_;
};

}  // namespace nusa
