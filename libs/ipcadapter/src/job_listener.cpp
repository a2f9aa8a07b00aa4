#include <ipcadapter/ipc_adapter.h>
#include <ipcadapter/job_listener.h>
#include <support/strprintf.h>

#include "bus.h"

namespace {

constexpr char manager_interface[] = "org.freedesktop.systemd1.Manager";
constexpr char job_removed[] = "JobRemoved";
constexpr int job_argument = 1;
constexpr int result_argument = 3;
constexpr int poll_milliseconds = 10;

std::string text_argument(const bus::Message& message, int index, int type) {
  DBusMessageIter argument;
  bool present = dbus_message_iter_init(message.get(), &argument);
  for (int i = 0; present && i < index; ++i) present = dbus_message_iter_next(&argument);
  return present ? bus::text_at(argument, type).value_or("") : "";
}

bool is_removal_of(const bus::Message& message, const std::string& job) {
  return dbus_message_is_signal(message.get(), manager_interface, job_removed) &&
         text_argument(message, job_argument, DBUS_TYPE_OBJECT_PATH) == job;
}

bus::Message next_message(DBusConnection* connection) {
  while (true) {
    // Taking the notice of a lost bus from the queue would make libdbus end the process.
    if (!dbus_connection_read_write(connection, poll_milliseconds) ||
        !dbus_connection_get_is_connected(connection)) {
      throw IpcAdapter("DBus connection closed while waiting for a job");
    }
    if (bus::Message message{dbus_connection_pop_message(connection)}) return message;
  }
}

}  // namespace

void InitListener(DBusConnection* connection, const char* sender) {
  const auto rule = strprintf("type='signal',sender='%s',interface='%s',member='%s'", sender,
                              manager_interface, job_removed);
  bus::Error error;
  dbus_bus_add_match(connection, rule.c_str(), &error);
  dbus_connection_flush(connection);
  if (error) throw IpcAdapter::Format("Match Error (%s)", error.message);
}

void WaitForCompletion(DBusConnection* connection, std::string job) {
  auto message = next_message(connection);
  while (!is_removal_of(message, job)) message = next_message(connection);
  const auto result = text_argument(message, result_argument, DBUS_TYPE_STRING);
  if (result != "done") throw IpcAdapter::Format("Job ended unsuccessfully: %s", result.c_str());
}

void CloseConnection(DBusConnection* connection) {
  dbus_connection_flush(connection);
  dbus_connection_unref(connection);
}
