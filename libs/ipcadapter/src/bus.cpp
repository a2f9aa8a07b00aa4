#include "bus.h"

#include <ipcadapter/ipc_adapter.h>
#include <ipcadapter/job_listener.h>

namespace bus {
namespace {

constexpr char systemd[] = "org.freedesktop.systemd1";

using Connection = std::unique_ptr<DBusConnection, decltype(&CloseConnection)>;

Connection open_system_bus() {
  Error error;
  Connection connection(dbus_bus_get(DBUS_BUS_SYSTEM, &error), CloseConnection);
  if (!connection) throw IpcAdapter("Failed to open DBus Connection");
  return connection;
}

Message make_get_call(const std::string& object, const char* interface, const char* name) {
  if (!dbus_validate_bus_name(systemd, nullptr)) {
    throw IpcAdapter::Format("Invalid destination bus name (%s)", systemd);
  }
  Message call(
      dbus_message_new_method_call(systemd, object.c_str(), DBUS_INTERFACE_PROPERTIES, "Get"));
  if (!call) throw IpcAdapter("Failed to create DBusMessage");
  dbus_message_set_auto_start(call.get(), true);
  if (!dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                                DBUS_TYPE_INVALID)) {
    throw IpcAdapter("Ran out of memory while constructing args");
  }
  return call;
}

Message get_property(const std::string& object, const char* interface, const char* name) {
  const auto connection = open_system_bus();
  const auto call = make_get_call(object, interface, name);
  Error error;
  Message reply(dbus_connection_send_with_reply_and_block(connection.get(), call.get(),
                                                          DBUS_TIMEOUT_USE_DEFAULT, &error));
  if (error) throw IpcAdapter::Format("Error %s: %s", error.name, error.message);
  return reply;
}

/// Moves the iterator into the container it points at, when that has the given type.
bool enter(DBusMessageIter& argument, int type) {
  if (dbus_message_iter_get_arg_type(&argument) != type) return false;
  auto container = argument;
  dbus_message_iter_recurse(&container, &argument);
  return true;
}

bool enter_value(const Message& reply, DBusMessageIter& value) {
  return dbus_message_iter_init(reply.get(), &value) && enter(value, DBUS_TYPE_VARIANT);
}

}  // namespace

std::optional<std::string> text_at(DBusMessageIter& argument, int type) {
  if (dbus_message_iter_get_arg_type(&argument) != type) return std::nullopt;
  const char* text = nullptr;
  dbus_message_iter_get_basic(&argument, &text);
  return text;
}

std::optional<std::string> text_property(const std::string& object, const char* interface,
                                         const char* name) {
  const auto reply = get_property(object, interface, name);
  DBusMessageIter value;
  return enter_value(reply, value) ? text_at(value) : std::nullopt;
}

std::vector<std::string> text_list_property(const std::string& object, const char* interface,
                                            const char* name) {
  const auto reply = get_property(object, interface, name);
  DBusMessageIter item;
  if (!enter_value(reply, item) || !enter(item, DBUS_TYPE_ARRAY)) return {};
  std::vector<std::string> texts;
  for (; const auto text = text_at(item); dbus_message_iter_next(&item)) texts.push_back(*text);
  return texts;
}

}  // namespace bus
