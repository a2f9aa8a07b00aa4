#pragma once

#include <gmock/gmock.h>
#include <test_support/engine_rig.h>

namespace pv5controller::test {

using nusa::ErrorCode;
using sim::FaultKind;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

/// The module commands that the tests look for.
namespace command {
constexpr std::uint8_t set_config = 1;
constexpr std::uint8_t display_mode = 96;
constexpr std::uint8_t product_id = 112;
constexpr std::uint8_t get_config = 225;
constexpr std::uint8_t dimming = 229;
constexpr std::uint8_t wrapper = 230;
}  // namespace command

struct BareSign : testing::Test, EngineRig {
  void expect_idle() {
    EXPECT_FALSE(engine->any_op_set());
    EXPECT_THAT(errors->get_all_states().state(), IsEmpty());
  }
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
