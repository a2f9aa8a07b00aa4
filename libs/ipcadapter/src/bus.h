#pragma once

#include <dbus/dbus.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bus {

struct Error : DBusError {
  Error() { dbus_error_init(this); }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  ~Error() { dbus_error_free(this); }

  explicit operator bool() const { return dbus_error_is_set(this); }
};

struct ReleaseMessage {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};

using Message = std::unique_ptr<DBusMessage, ReleaseMessage>;

/// The argument at the iterator, when it has that type of text.
std::optional<std::string> text_at(DBusMessageIter& argument, int type = DBUS_TYPE_STRING);

/// A property of a systemd object; nothing when it has another type. Failures throw IpcAdapter.
std::optional<std::string> text_property(const std::string& object, const char* interface,
                                         const char* name);
std::vector<std::string> text_list_property(const std::string& object, const char* interface,
                                            const char* name);

}  // namespace bus
