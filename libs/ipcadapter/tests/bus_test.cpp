#include <dbus/dbus.h>
#include <gmock/gmock.h>
#include <ipcadapter/ipc_adapter.h>
#include <ipcadapter/job_listener.h>
#include <tansy/files.h>
#include <tansy/text.h>

#include <csignal>
#include <map>
#include <variant>

namespace {

using testing::ThrowsMessage;
using Texts = std::vector<const char*>;
using Value = std::variant<const char*, Texts, std::uint32_t>;

constexpr char systemd_name[] = "org.freedesktop.systemd1";
constexpr char bus_config[] = R"(<busconfig>
  <listen>unix:path=/tmp/bus</listen>
  <policy context="default">
    <allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>)";

const std::map<std::string, Value> properties = {
    {"velmar_2eslice Unit RequiredBy", Texts{"pv5.service", "ui.service"}},
    {"foo_2dbar_2eservice Unit ActiveState", "deactivating"},
    {"relay_407_2eservice Service StatusText", "Listening"},
    {"odd Unit ActiveState", "maintenance"},
    {"number Unit ActiveState", 1u},
    {"number Service StatusText", 1u},
};

void append(DBusMessage* reply, const Value& value) {
  DBusMessageIter arguments, variant, array;
  dbus_message_iter_init_append(reply, &arguments);
  const char* signatures[] = {"s", "as", "u"};
  dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, signatures[value.index()],
                                   &variant);
  if (const auto* text = std::get_if<const char*>(&value)) {
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, text);
  } else if (const auto* number = std::get_if<std::uint32_t>(&value)) {
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, number);
  } else {
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &array);
    for (const auto& item : std::get<Texts>(value)) {
      dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &item);
    }
    dbus_message_iter_close_container(&variant, &array);
  }
  dbus_message_iter_close_container(&arguments, &variant);
}

DBusMessage* answer(DBusMessage* call) {
  const char *interface = "", *name = "";
  dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                        DBUS_TYPE_INVALID);
  const auto unit =
      tansy::trim_prefix(dbus_message_get_path(call), "/org/freedesktop/systemd1/unit/");
  const auto kind = tansy::trim_prefix(interface, "org.freedesktop.systemd1.");
  const auto property = properties.find(tansy::cat(unit, ' ', kind, ' ', name));
  if (property == properties.end()) return dbus_message_new_error(call, "test.NoUnit", "no unit");
  auto* reply = dbus_message_new_method_return(call);
  append(reply, property->second);
  return reply;
}

/// A bus daemon of the test's own, on which the test plays systemd. It ends with the sandbox.
class Bus : public testing::Test {
 protected:
  void SetUp() override {
    tansy::powersafe_write("/tmp/bus.conf", bus_config);
    ASSERT_EQ(std::system("dbus-daemon --config-file=/tmp/bus.conf --fork --print-pid >/tmp/pid"),
              0);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/tmp/bus", true);
    systemd = dbus_bus_get_private(DBUS_BUS_SYSTEM, nullptr);
    ASSERT_TRUE(systemd);
    dbus_connection_set_exit_on_disconnect(systemd, false);
    dbus_bus_request_name(systemd, systemd_name, 0, nullptr);
  }

  void TearDown() override {
    if (!systemd) return;
    dbus_connection_close(systemd);
    dbus_connection_unref(systemd);
  }

  void send(DBusMessage* message) {
    dbus_connection_send(systemd, message, nullptr);
    dbus_connection_flush(systemd);
    dbus_message_unref(message);
  }

  /// Answers property reads in a process of its own, which ends with the sandbox.
  void serve_properties() {
    if (fork() != 0) return;
    while (dbus_connection_read_write(systemd, -1)) {
      while (auto* call = dbus_connection_pop_message(systemd)) {
        if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get")) send(answer(call));
      }
    }
    _exit(0);
  }

  void remove_job(const char* job, const char* result) {
    const std::uint32_t number = 1;
    const char* unit = "a.service";
    auto* signal = dbus_message_new_signal("/org/freedesktop/systemd1",
                                           "org.freedesktop.systemd1.Manager", "JobRemoved");
    dbus_message_append_args(signal, DBUS_TYPE_UINT32, &number, DBUS_TYPE_OBJECT_PATH, &job,
                             DBUS_TYPE_STRING, &unit, DBUS_TYPE_STRING, &result, DBUS_TYPE_INVALID);
    send(signal);
  }

  DBusConnection* systemd = nullptr;
};

TEST_F(Bus, ReadsUnitProperties) {
  serve_properties();
  const auto units = GetIpcAdapter();
  EXPECT_THAT(units->GetServices(), testing::ElementsAre("pv5.service", "ui.service"));
  EXPECT_EQ(units->GetServiceState("foo-bar.service"), ServiceActiveState::deactivating);
  EXPECT_EQ(units->GetServiceStatusText("relay", 7), "Listening");
  EXPECT_EQ(units->GetServiceState("number"), ServiceActiveState::failed);
  EXPECT_EQ(units->GetServiceStatusText("number"), "");
  EXPECT_THAT([&] { units->GetServiceState("odd"); },
              ThrowsMessage<IpcAdapter>("Invalid ServiceActiveState: maintenance"));
  EXPECT_THAT([&] { units->GetServiceState("absent"); },
              ThrowsMessage<IpcAdapter>("Error test.NoUnit: no unit"));
}

TEST_F(Bus, WaitsForItsOwnJobUntilTheBusIsLost) {
  auto* listener = dbus_bus_get(DBUS_BUS_SYSTEM, nullptr);
  EXPECT_THROW(InitListener(listener, "no name"), IpcAdapter);
  InitListener(listener, systemd_name);
  remove_job("/job/1", "failed");
  remove_job("/job/2", "done");
  remove_job("/job/3", "canceled");
  WaitForCompletion(listener, "/job/2");
  EXPECT_THAT([&] { WaitForCompletion(listener, "/job/3"); },
              ThrowsMessage<IpcAdapter>("Job ended unsuccessfully: canceled"));

  kill(std::stoi(tansy::slurp_file("/tmp/pid")), SIGKILL);
  EXPECT_THROW(WaitForCompletion(listener, "/job/4"), IpcAdapter);
  CloseConnection(listener);
}

TEST(NoBus, ReadsFail) {
  EXPECT_THAT([] { GetIpcAdapter()->GetServices(); },
              ThrowsMessage<IpcAdapter>("Failed to open DBus Connection"));
}

}  // namespace
