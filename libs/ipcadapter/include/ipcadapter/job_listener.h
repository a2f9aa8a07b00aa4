#pragma once

#include <string>

struct DBusConnection;

/// Subscribes the connection to the sender's removals of systemd jobs. Throws IpcAdapter.
void InitListener(DBusConnection* connection, const char* sender);

/// Waits, without a time limit, until the job with that object path is removed. Throws IpcAdapter
/// when the job did not succeed or the bus is lost.
void WaitForCompletion(DBusConnection* connection, std::string job);

/// Flushes the connection and gives up the caller's reference.
void CloseConnection(DBusConnection* connection);
