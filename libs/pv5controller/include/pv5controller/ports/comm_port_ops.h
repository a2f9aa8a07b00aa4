#pragma once

#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/line.h>
#include <pv5controller/ports/status_changes.h>

#include <string>
#include <vector>

// The port list holds the two sign ports first and the USB ports after them. Only the front-panel
// thread may change it, and only while no operation and no screen holds one of its records.
namespace pv5controller {

/// Opens a serial device for reading and writing. Returns the descriptor, or -1 with `errno` set.
[[nodiscard]] int open_serial_device(const std::string& path);

/// Closes the port's descriptor, if it has one, and stores -1.
void close_port(comm_option& port);

/// Opens both sign ports and appends their records, with a negative descriptor for one that
/// failed. Unless `first_open`, every port is closed and removed first. 0 when both opened, else 1.
int open_sign_ports(std::vector<comm_option>& ports, bool first_open);

/// Opens every USB serial device and appends its record. One that fails is logged and skipped.
void try_open_usb_ports(std::vector<comm_option>& ports);

/// Re-opens the port on the device that is now at its place on the USB tree.
/// When there is none its descriptor is -1.
void try_open_usb_ports(comm_option& port);

/// Brings the USB ports in line with the devices that are present. Returns `comm_error` for every
/// node behind a port that has gone, and `ok` for the node of every open PV3 port.
StatusChanges check_usb_ports(std::vector<comm_option>& ports);

/// The designation of a USB serial device, as "1.3:00", or the empty text when udev gives none.
/// Throws std::runtime_error when udev cannot be asked. The path goes to the shell as it is.
[[nodiscard]] std::string find_usb_port_num(const std::string& device_path);

/// The designation from udev's `devpath` and `bInterfaceNumber` lines; empty when one is missing.
[[nodiscard]] std::string parse_usb_port_num(const std::string& devpath_text,
                                             const std::string& interface_text);

}  // namespace pv5controller
