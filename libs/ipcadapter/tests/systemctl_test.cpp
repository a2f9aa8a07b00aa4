#include <gmock/gmock.h>
#include <ipcadapter/escape.h>
#include <ipcadapter/ipc_adapter.h>
#include <tansy/files.h>

namespace {

using testing::EndsWith;
using testing::ThrowsMessage;

void sudo_does(const char* script) { tansy::powersafe_write("/tmp/sudo", script); }

TEST(Systemctl, RunsTheExactCommands) {
  const auto units = GetIpcAdapter();
  units->ReloadDaemon();
  units->StartUnitID("getty", 2);
  units->StopUnit("a\\x2db.service");
  units->RestartUnit("b");
  units->ReloadUnitID("c", 4294967295);
  units->EnableUnit("d");
  units->DisableUnit("e");
  EXPECT_THAT(tansy::slurp_file("/tmp/commands"), R"(sudo /bin/systemctl daemon-reload
sudo /bin/systemctl start getty@2.service
sudo /bin/systemctl stop a\x2db.service
sudo /bin/systemctl restart b
sudo /bin/systemctl reload c@4294967295.service
sudo /bin/systemctl enable d
sudo /bin/systemctl disable e
)");
}

TEST(Systemctl, RefusesWhatIsNoUnitNameAndRunsNothing) {
  for (const auto* name : {"", "--now", "a'; sudo reboot '", "/tmp/x.service", "a b", "a\nb"}) {
    EXPECT_THROW(GetIpcAdapter()->EnableUnit(name), IpcAdapter) << name;
    EXPECT_THROW(GetIpcAdapter()->IsEnabledUnit(name), IpcAdapter) << name;
  }
  EXPECT_EQ(tansy::slurp_file("/tmp/commands"), "");
}

TEST(Systemctl, ReportsFailureAndDeathByASignal) {
  const auto start = [] { GetIpcAdapter()->StartUnit("a"); };
  sudo_does("exit 5");
  EXPECT_THAT(start, ThrowsMessage<IpcAdapter>("RunCommand(sudo /bin/systemctl start 'a') command "
                                               "exited with failure code 5\n"));
  sudo_does("[ \"$(cat /proc/$PPID/comm)\" = sh ] && kill -KILL $PPID; kill -KILL $$");
  EXPECT_THAT(start, ThrowsMessage<IpcAdapter>(EndsWith("failure code 137\n")));
}

TEST(Systemctl, OnlyTheTwoEnabledStatesCount) {
  const std::pair<const char*, bool> cases[] = {{"echo enabled", true},
                                                {"echo Warning; echo enabled-runtime", true},
                                                {"echo disabled; exit 1", false},
                                                {"echo static", false},
                                                {"exit 127", false}};
  for (const auto& [script, enabled] : cases) {
    sudo_does(script);
    EXPECT_EQ(GetIpcAdapter()->IsEnabledUnit("a"), enabled) << script;
  }
}

TEST(Escape, LabelsConvertBothWays) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "_"}, {"foo-bar.service", "foo_2dbar_2eservice"}, {"2a2", "_32a2"}, {"_\xff", "_5f_ff"}};
  for (const auto& [text, label] : cases) {
    EXPECT_EQ(dbus_escape_as_identifier(text), label);
    EXPECT_EQ(dbus_unescape_as_identifier(label), text);
  }
  EXPECT_EQ(dbus_unescape_as_identifier("_2E"), ".");
  for (const auto* label : {"a_", "a_2", "_2g", "_zz", "_-1"}) {
    EXPECT_THROW(dbus_unescape_as_identifier(label), std::runtime_error) << label;
  }
}

}  // namespace
