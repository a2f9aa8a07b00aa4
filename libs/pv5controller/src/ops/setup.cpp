#include <pv5controller/ops/transmit_op_manager.h>

#include "util/store_interface.h"

namespace pv5controller {

bool TransmitOpManager::init(std::shared_ptr<IGpioInterface> gpio, std::shared_ptr<ILCDDisplay> lcd,
                             std::shared_ptr<IKeybdInterface> keybd,
                             std::shared_ptr<nusa::ErrorReporter> error_reporter,
                             std::shared_ptr<pylon::Publisher> publisher,
                             std::shared_ptr<PV5RadioInterface> pv5_radio,
                             std::shared_ptr<IPV3RadioInterface> pv3_radio,
                             std::shared_ptr<R3700Manager> r3700_manager) {
  setGPIOInterface(std::move(gpio));
  setLCDInterface(std::move(lcd));
  setKeybdInterface(std::move(keybd));
  setErrorReporter(std::move(error_reporter));
  setPublisher(std::move(publisher));
  setPV5RadioInterface(std::move(pv5_radio));
  setPV3RadioInterface(std::move(pv3_radio));
  setR3700Manager(std::move(r3700_manager));
  note_ports_changed();
  return true;
}

bool TransmitOpManager::setKeybdInterface(std::shared_ptr<IKeybdInterface> keybd) {
  return store_interface(devices_.keybd_interface, std::move(keybd));
}

bool TransmitOpManager::setLCDInterface(std::shared_ptr<ILCDDisplay> lcd) {
  return store_interface(devices_.lcd_interface, std::move(lcd));
}

bool TransmitOpManager::setGPIOInterface(std::shared_ptr<IGpioInterface> gpio) {
  return store_interface(devices_.gpio_interface, std::move(gpio));
}

bool TransmitOpManager::setErrorReporter(std::shared_ptr<nusa::ErrorReporter> error_reporter) {
  return store_interface(devices_.error_reporter, std::move(error_reporter));
}

bool TransmitOpManager::setPublisher(std::shared_ptr<pylon::Publisher> publisher) {
  return store_interface(devices_.publisher, std::move(publisher));
}

bool TransmitOpManager::setPV5RadioInterface(std::shared_ptr<PV5RadioInterface> radio) {
  const std::lock_guard lock(status_list_mutex_);
  return store_interface(devices_.pv5_radio, std::move(radio));
}

bool TransmitOpManager::setPV3RadioInterface(std::shared_ptr<IPV3RadioInterface> radio) {
  return store_interface(devices_.pv3_radio, std::move(radio));
}

bool TransmitOpManager::setR3700Manager(std::shared_ptr<R3700Manager> manager) {
  const std::lock_guard lock(status_list_mutex_);
  return store_interface(devices_.r3700_manager, std::move(manager));
}

void TransmitOpManager::release_devices() {
  const std::lock_guard lock(status_list_mutex_);
  devices_ = {};
}

}  // namespace pv5controller
