// The one instance of each device service. All are built before `main` and live until after it.
#pragma once

#include <pv5controller/modules/r3700_manager.h>
#include <pv5controller/ops/transmit_op_manager.h>
#include <pv5controller/panel/data_edit.h>
#include <pv5controller/panel/keypad.h>
#include <pv5controller/panel/lcd.h>
#include <pv5controller/ports/gpio.h>
#include <pv5controller/ports/serial_comm.h>
#include <pv5controller/pos/pos_interface.h>
#include <pv5controller/radio/pv3_radio.h>
#include <pv5controller/radio/pv5_radio.h>

#include <memory>

namespace panel {

extern const std::shared_ptr<pv5controller::KeybdInterface> keypad;
extern const std::shared_ptr<pv5controller::lcdDisplay> lcd;
extern const std::shared_ptr<pv5controller::GpioInterface> gpio;
extern const std::shared_ptr<pv5controller::ISerialComm> serial;
extern const std::shared_ptr<pv5controller::IPV3RadioInterface> pv3_radio;
extern const std::shared_ptr<pv5controller::PV5RadioInterface> pv5_radio;
extern const std::shared_ptr<pv5controller::R3700Manager> manager;
extern pv5controller::DataEditInterface editor;
extern pv5controller::POSInterface pos_link;
/// Its `ports` are the sign ports of the whole program.
extern pv5controller::TransmitOpManager engine;

/// Maps the GPIO registers and sets the pins up; without the device it logs that and does nothing.
/// Only the first call counts, and it must come before any other thread uses the GPIO.
void setup_gpio_pins();

/// Opens the POS port, the sign ports and the USB ports. One that is missing keeps a negative
/// descriptor.
void open_pos_device(std::vector<pv5controller::comm_option>& ports,
                     pv5controller::comm_option& pos_port);

/// Hands the devices each other and the stored `services`.
void connect_devices();

/// Closes the POS port and every sign port.
void close_ports();

}  // namespace panel
