#include <pylon/socket_file.h>
#include <tansy/files.h>

#include "fixtures.h"

namespace pylon {
namespace {

TEST(SocketFile, IsTheFileThatZeroMqBinds) {
  const std::pair<std::string, std::string> cases[] = {
      {"ipc:///run/a/zmq.sock", "/run/a/zmq.sock"},
      {"ipc://dir/x.sock", "dir/x.sock"},
      {"ipc:///a%20b", "/a%20b"},
      {"file:///a%20b", "/a b"},
      {"ipc://@abstract", ""},
      {"ipc://*", ""},
      {"tcp://127.0.0.1:5/x", ""},
      {"inproc:///x", ""},
  };
  for (const auto& [text, file] : cases) {
    EXPECT_EQ(pylon_internal::socket_file_path(tansy::make_uri(text)), file) << text;
  }
  EXPECT_FALSE(try_cleanup_socket_file(nullptr));
}

TEST(SocketFile, IsOpenedToItsGroupAndRemoved) {
  const TempDirectory directory;
  const LogCapture log;
  const auto endpoint = directory.endpoint("sock");
  tansy::powersafe_write(directory / "sock", "", 0600);

  EXPECT_TRUE(try_modify_socket_permissions(endpoint));
  EXPECT_EQ(status(directory / "sock").permissions(), std::filesystem::perms(0775));
  EXPECT_FALSE(try_modify_socket_group(endpoint, "no-such-group"));

  EXPECT_TRUE(try_cleanup_socket_file(endpoint));
  EXPECT_TRUE(try_cleanup_socket_file(endpoint));
  EXPECT_FALSE(try_modify_socket_permissions(endpoint));
  EXPECT_EQ(log.count("failed to adjust permissions on "), 1);
}

}  // namespace
}  // namespace pylon
