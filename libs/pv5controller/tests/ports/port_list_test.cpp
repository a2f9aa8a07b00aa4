#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pv5controller/ports/comm_port_ops.h>
#include <schema/Network.pb.h>
#include <sim/line.h>
#include <tansy/paths.h>
#include <test_support/test_clock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

static bool popen_fails = false;

extern "C" std::FILE* popen(const char* command, const char* mode) {
  static const auto system_popen = reinterpret_cast<decltype(&popen)>(dlsym(RTLD_NEXT, "popen"));
  return popen_fails ? nullptr : system_popen(command, mode);
}

namespace pv5controller {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

auto open_descriptors() { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); }

std::string usb(int number) { return tansy::paths::usb_port_prefix + std::to_string(number); }

class PortList : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::getenv("PV5_SANDBOX"));
    fs::remove("/tmp/udevadm");
  }

  void TearDown() override {
    for (comm_option& port : ports) close_port(port);
    lines.clear();
    EXPECT_EQ(open_descriptors(), descriptors_before);
  }

  void plug(const std::string& path) {
    lines.erase(path);
    lines[path].link_at(path);
  }

  static void answer_for_udev(const std::string& script) {
    std::ofstream("/tmp/udevadm") << script;
  }

  /// True when the port is open on that device, and set up.
  bool is_bound(const comm_option& port, const std::string& path) {
    const char* const name = ttyname(port.get_fd());
    return name && name == lines.at(path).path() && port.get_fs_location() == path &&
           lines.at(path).speed() == B19200 && fcntl(port.get_fd(), F_GETFD) == FD_CLOEXEC;
  }

  /// Opens a USB port with one display behind it.
  comm_option& open_configured_usb_port() {
    plug(usb(0));
    open_sign_ports(ports, true);
    try_open_usb_ports(ports);
    comm_option& port = ports.at(2);
    port.set_mods_configured_uuid("node");
    port.add_network().set_client_uuid("client");
    port.networks[0].display_uuids = {"display"};
    port.set_current_dest_addr("client");
    return port;
  }

  const std::ptrdiff_t descriptors_before = open_descriptors();
  test::TestClock clock;
  std::map<std::string, sim::Line> lines;
  std::vector<comm_option> ports;
};

TEST_F(PortList, ReopeningLeavesJustTheSignPorts) {
  for (const std::string& path : {usb(0), usb(126)}) plug(path);
  for (const char* path : {tansy::paths::rs485_port_a, tansy::paths::rs485_port_b}) plug(path);
  EXPECT_EQ(open_sign_ports(ports, true), 0);
  try_open_usb_ports(ports);
  ASSERT_EQ(ports.size(), 4);
  EXPECT_EQ(ports[2].get_port_num(), "1.3:00");
  EXPECT_TRUE(is_bound(ports[3], usb(126)));

  EXPECT_EQ(open_sign_ports(ports, false), 0);
  ASSERT_EQ(ports.size(), 2);
  EXPECT_TRUE(is_bound(ports[0], tansy::paths::rs485_port_a));
  EXPECT_TRUE(is_bound(ports[1], tansy::paths::rs485_port_b));
}

TEST_F(PortList, AMissingSignPortKeepsItsRecordAndIsReportedOnce) {
  plug(tansy::paths::rs485_port_a);
  plug(tansy::paths::rs485_port_b);
  open_sign_ports(ports, true);
  lines.erase(tansy::paths::rs485_port_a);

  testing::internal::CaptureStdout();
  EXPECT_EQ(open_sign_ports(ports, false), 1);
  EXPECT_EQ(open_sign_ports(ports, false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error opening 485A port: No such file or directory\n");
  EXPECT_THAT(check_usb_ports(ports), IsEmpty());
  ASSERT_EQ(ports.size(), 2);
  EXPECT_LT(ports[0].get_fd(), 0);
}

TEST_F(PortList, AnUnpluggedAdapterIsReportedAndANewOneIsSetUp) {
  open_configured_usb_port();
  plug(usb(1));
  lines.erase(usb(0));
  EXPECT_THAT(check_usb_ports(ports),
              ElementsAre(Pair("node", nusa::comm_error), Pair("client", nusa::comm_error),
                          Pair("display", nusa::comm_error)));
  ASSERT_EQ(ports.size(), 3);
  EXPECT_TRUE(is_bound(ports[2], usb(1)));
  EXPECT_THAT(ports[2].networks, IsEmpty());
}

TEST_F(PortList, ARecordFollowsItsSocketToAnotherDeviceName) {
  open_configured_usb_port();
  plug(usb(1));
  answer_for_udev(R"(echo 'devpath=="1.3"'; echo 'bInterfaceNumber=="00"')");
  EXPECT_THAT(check_usb_ports(ports), IsEmpty());
  ASSERT_EQ(ports.size(), 3);
  EXPECT_TRUE(is_bound(ports[2], usb(1)));
  EXPECT_TRUE(ports[2].has_connected_networks());
  EXPECT_EQ(ports[2].get_current_dest_addr(), unknown_destination);
}

TEST_F(PortList, APv3PortIsOkOnlyWhileItCanBeOpened) {
  open_configured_usb_port().set_pv3(true);
  lines.erase(usb(0));
  fs::create_directory(usb(0));
  EXPECT_THAT(check_usb_ports(ports), IsEmpty());
  EXPECT_EQ(ports.at(2).get_fd(), -1);

  plug(usb(0));
  EXPECT_THAT(check_usb_ports(ports), ElementsAre(Pair("node", nusa::ok)));
  EXPECT_TRUE(is_bound(ports[2], usb(0)));
}

TEST_F(PortList, OnePortIsReopenedOnlyOnItsOwnSocket) {
  comm_option& port = open_configured_usb_port();
  plug(usb(1));
  lines.erase(usb(0));
  try_open_usb_ports(port);
  EXPECT_EQ(port.get_fd(), -1);
  plug(usb(0));
  try_open_usb_ports(port);
  EXPECT_TRUE(is_bound(port, usb(0)));
}

TEST_F(PortList, AdaptersWithoutADesignationEachGetARecord) {
  answer_for_udev("");
  open_configured_usb_port();
  plug(usb(1));
  plug(usb(2));
  check_usb_ports(ports);
  try_open_usb_ports(ports.back());
  ASSERT_EQ(ports.size(), 5);
  for (const int number : {0, 1, 2}) EXPECT_TRUE(is_bound(ports[2 + number], usb(number)));
}

TEST_F(PortList, AnAdapterWaitsWhileUdevCannotBeAsked) {
  open_sign_ports(ports, true);
  plug(usb(0));
  popen_fails = true;
  EXPECT_NO_THROW(check_usb_ports(ports));
  popen_fails = false;
  EXPECT_EQ(ports.size(), 2);

  check_usb_ports(ports);
  EXPECT_EQ(ports.size(), 3);
}

TEST(UsbDesignation, IsTheNearestDeviceAndItsInterface) {
  const std::string devpaths = "    ATTRS{devpath}==\"1.3.4\"\n    ATTRS{devpath}==\"1.3\"\n";
  EXPECT_EQ(parse_usb_port_num(devpaths, "    ATTRS{bInterfaceNumber}==\"01\"\n"), "1.3.4:01");
  EXPECT_EQ(parse_usb_port_num(devpaths, ""), "");
  EXPECT_EQ(parse_usb_port_num("", "==\"01\""), "");
}

}  // namespace
}  // namespace pv5controller
