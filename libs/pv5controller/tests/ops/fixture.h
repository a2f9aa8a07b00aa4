#pragma once

#include <gmock/gmock.h>
#include <sim/legacy_radio.h>
#include <test_support/engine_rig.h>
#include <test_support/module_commands.h>

namespace pv5controller::test {

using nusa::ErrorCode;
using sim::FaultKind;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

struct BareSign : testing::Test, EngineRig {
  void expect_idle() {
    EXPECT_FALSE(engine->any_op_set());
    EXPECT_THAT(errors->get_all_states().state(), IsEmpty());
  }
};

/// A PV3 radio on the USB port, with the drivers behind its first client and one more driver behind
/// its second.
struct LegacyRadioSign : BareSign {
  LegacyRadioSign() {
    server.set_entry(0, "00A1B2C3D401", drivers);
    server.set_entry(1, "00A1B2C3D402", second);
    usb_line.attach(server);
    install_sign();
  }
  // The line outlives the radio.
  ~LegacyRadioSign() override { usb_line.attach(drivers); }

  sim::DriverNetwork second{1};
  sim::LegacyRadio server;
};

struct InstalledSign : BareSign {
  InstalledSign() { install_sign(); }

  /// Makes the server radio refuse to address the south client.
  void block_south() { modem.inject({.kind = FaultKind::refusal, .text = "ATDL41000002"}); }

  /// Detection leaves the modules in their test mode.
  void reset_displays() {
    engine->set_op(GlobalReset);
    run_one();
    for (auto* chain : {&wired, &north, &south}) chain->clear_record();
  }

  /// A change to one display of the configured tree.
  void edit_display(const std::string& uuid, const std::function<void(nusa::Display&)>& edit) {
    edit_configured([&](auto& tree) { edit(*get_display_by_uuid(&tree, uuid).display); });
  }
};

}  // namespace pv5controller::test
