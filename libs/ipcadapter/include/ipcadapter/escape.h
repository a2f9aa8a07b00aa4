#pragma once

#include <string>

/// A text as one label of a systemd object path: "a-b.service" becomes "a_2db_2eservice".
std::string dbus_escape_as_identifier(const std::string& text);

/// Throws std::runtime_error for an underscore without its two hexadecimal digits.
std::string dbus_unescape_as_identifier(const std::string& label);
