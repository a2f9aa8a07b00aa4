#include "fixtures.h"

namespace pv5controller::test {
namespace {

using Commands = WiredChain;
using Bootloader = sim::ModuleChain::Bootloader;

using command::passthrough;
using command::wrapper;
using command::wrapper_status;

TEST_F(Commands, IdentifyGivesTheNetworkASecondChance) {
  chain.inject({.kind = FaultKind::silence, .count = 1});
  EXPECT_TRUE(manager->pv5_identify_network(port));
  chain.set_silent(1);
  EXPECT_FALSE(manager->pv5_identify_network(port));
}

TEST_F(Commands, SettingsReachTheLastModuleAndCloseThePassThrough) {
  nusa::Format format;
  format.set_tenths("none");
  nusa::Font font;
  font.set_style(nusa::Font::Bold);
  data3_s price;
  EXPECT_EQ(manager->pv5_send_font_style(port, format, font, {}, price), 0);
  EXPECT_EQ(manager->pv5_send_dimming(port, make_dimming("Manual", 256, -1, 50)), 0);
  EXPECT_EQ(manager->pv5_send_dimming_calibration(port, 5, 7), 0);
  EXPECT_EQ(manager->pv5_send_frame_config(port, make_frames({9, 4}), pos, offsets), 0);

  const auto last = chain.module(5);
  EXPECT_EQ(price.layout, price_layout::three_decimals);
  EXPECT_EQ(last.windows[0].font_style, 4);
  EXPECT_EQ(last.windows[0].flags, 0x4005);
  EXPECT_EQ(last.record.dimming_mode, 0);
  EXPECT_EQ(last.record.dimming_level, 1023);
  EXPECT_EQ(last.record.dimming_min, 31);
  EXPECT_EQ(last.record.dimming_max, 527);
  EXPECT_EQ(last.calibration, 7);
  EXPECT_EQ(last.record.frame_count, 2);
  EXPECT_EQ(last.windows[1].hold_seconds, 4);
  EXPECT_EQ(last.frame_advances, 0);
  EXPECT_FALSE(chain.passthrough().open);

  manager->pv5_send_frame_config(port, make_frames({10}), pos, offsets);
  EXPECT_EQ(chain.module(5).frame_advances, 1);
}

TEST_F(Commands, AFailedSettingSaysWhichStepFailed) {
  chain.inject({.kind = FaultKind::lost_reply, .command = passthrough, .count = 1});
  EXPECT_EQ(manager->pv5_send_dimming(port, {}), status_flag::passthrough_failed);
  EXPECT_THAT(chain.frames(229), IsEmpty());
  EXPECT_FALSE(chain.passthrough().open);

  chain.inject({.kind = FaultKind::refusal, .command = 229});
  EXPECT_EQ(manager->pv5_send_dimming(port, {}), status_flag::not_acknowledged);
  EXPECT_FALSE(chain.passthrough().open);
}

TEST_F(Commands, TheTestModeIsEnteredOnceAndAlwaysLeft) {
  manager->pv5_send_mixed_tpat(port, 5, 0);
  manager->pv5_send_mixed_tpat(port, 6, 0);
  EXPECT_THAT(chain.frames(96), SizeIs(1));
  EXPECT_EQ(chain.module(5).display_mode, 4);
  EXPECT_EQ(chain.module(5).test_pattern, 6);

  manager->pv5_send_mixed_tpat(port, 0, 0);
  manager->pv5_send_mixed_tpat(port, 0, 0);
  EXPECT_THAT(chain.frames(96), SizeIs(3));
  EXPECT_EQ(chain.module(5).display_mode, 3);
  EXPECT_EQ(manager->pv5_send_test_pattern(port, 0, 0, 50), exchange_code::not_sent);
}

TEST_F(Commands, ModulesAreConfiguredForTheirPlace) {
  auto& display = *displays[1].mutable_display();
  display.mutable_children(1)->mutable_module()->set_backup_comms(true);
  const auto configure = [&](int module, int address, int display_number) {
    return manager->pv5_send_mod_config(port, display, make_frames({1, 1}),
                                        make_dimming("A", 300, 10, 50), module, address,
                                        display_number);
  };
  EXPECT_FALSE(configure(1, 3, 2)) << "the pass-through is closed";
  manager->pv5_set_grandparent_passthrough(port, true);
  EXPECT_TRUE(configure(1, 1, 1) && configure(1, 3, 2) && configure(2, 4, 2));
  EXPECT_FALSE(configure(0, 3, 2) || configure(3, 3, 2));

  EXPECT_EQ(chain.module(1).record.position_flags, 4);
  EXPECT_EQ(chain.module(3).record.position_flags, 2);
  const auto record = chain.module(4).record;
  EXPECT_EQ(
      std::tuple(record.position_flags, record.assembly_address, record.node_address,
                 record.frame_count, record.dimming_mode, record.dimming_level, record.dimming_min),
      std::tuple(0x101, 2, 2, 2, 3, 1023, 130));
}

TEST_F(Commands, ContentIsMappedAndUnusedFramesAreCleared) {
  auto& display = *displays[1].mutable_display();
  select_lines(display, {7, 8});
  chain.change_module(4, [](sim::Module& module) { module.windows[3].content = 9; });
  manager->pv5_set_grandparent_passthrough(port, true);

  EXPECT_EQ(manager->pv5_send_frames(port, 2, nusa::price, 2, display), 0);
  std::vector<int> contents;
  for (const auto& window : chain.module(4).windows) contents.push_back(window.content);
  EXPECT_THAT(contents, ElementsAre(7, 8, 0, 0));
  EXPECT_EQ(manager->pv5_send_frames(port, 3, nusa::price, 3, display), 1) << "no third selection";

  chain.change_module(4, [](sim::Module& module) { module.silent = true; });
  EXPECT_FALSE(manager->pv5_send_product_id_full(port, make_frames({1}), displays));
}

TEST_F(Commands, EveryDisplayOfALaterClientIsMapped) {
  auto lone = make_displays({2});
  select_lines(*lone[0].mutable_display(), {6});
  store_tree({make_server(sign_port_a, {displays, lone})});
  manager->pv5_set_grandparent_passthrough(port, true);
  const auto map = [&](int entry, int client) {
    return manager->pv5_send_product_id_full(port, make_frames({1}), entry, client, false);
  };
  EXPECT_FALSE(map(1, 0) || map(0, 2));
  EXPECT_TRUE(map(0, 1));
  EXPECT_EQ(chain.module(2).windows[0].content, 6);
}

TEST_F(Commands, BlankingIsConfirmedOnlyByAFinishedWrapper) {
  EXPECT_TRUE(manager->tx_blank_command_wrapper(port, 2, 1, true));
  EXPECT_TRUE(chain.module(3).blanked);
  EXPECT_FALSE(chain.module(1).blanked);

  chain.inject(
      {.kind = FaultKind::short_payload, .command = wrapper_status, .count = 1, .length = 5});
  EXPECT_FALSE(manager->tx_blank_command_wrapper(port, 2, 1, true));
  chain.set_wrapper(1000);
  EXPECT_FALSE(manager->tx_blank_command_wrapper(port, 2, 1, true));

  EXPECT_TRUE(manager->tx_blank_command_wrapper(port, 0, 0, false));
  EXPECT_FALSE(chain.module(3).blanked);
}

TEST_F(Commands, StatusIsReadThroughTheWrapperOrThePassThrough) {
  chain.change_module(4, [](sim::Module& module) {
    module.hardware_id = 0xAB;
    module.record.frame_count = 9;
    module.windows[0].text = {'G', 0xE9};
    module.windows[1].text = {0xC3, 0xA9};
    module.error_flags = 0x1234;
  });
  for (const bool wrapped : {true, false}) {
    if (!wrapped) chain.set_unsupported(wrapper);
    nusa::Module module;
    module.set_linearaddr(4);
    ASSERT_TRUE(manager->pv5_get_mod_status(port, &module));

    const auto& status = module.extstatus();
    EXPECT_EQ(module.status(), nusa::ok);
    EXPECT_EQ(status.hwid(), "0xab");
    EXPECT_EQ(std::tuple(status.linearaddr(), status.assyaddr(), status.nodeaddr(),
                         status.tempkelvin(), status.errorflags()),
              std::tuple(4, 2, 2, 293, 0x1234));
    ASSERT_THAT(status.frameconfig(), SizeIs(4));
    EXPECT_EQ(status.frameconfig(0).fontstyle(), nusa::Font::Digital);
    EXPECT_EQ(status.frameconfig(0).productidstring(), "G?" + std::string(17, '\0'));
    EXPECT_TRUE(status.frameconfig(1).productidstring().starts_with("\xC3\xA9"));
    EXPECT_FALSE(chain.passthrough().open);
  }
}

TEST_F(Commands, AnAbsentModuleHasNoStatusExceptJustAfterAnUpload) {
  nusa::Module module;
  module.set_linearaddr(6);
  manager->bootloader_post_pv5_coms_process(port);
  EXPECT_TRUE(manager->pv5_get_mod_status(port, &module));
  clock.advance(30s);
  EXPECT_FALSE(manager->pv5_get_mod_status(port, &module));
  EXPECT_FALSE(module.has_extstatus());
}

TEST_F(Commands, ABlockCountsOnlyWhenItsNumberIsEchoed) {
  ASSERT_EQ(manager->pv5_send_bootload_command(port, 0, 1, "header", false, true), 0);
  EXPECT_EQ(manager->pv5_send_fileblock(port, 1, ":{h", "{h"), 0);
  EXPECT_EQ(manager->pv5_send_fileblock(port, 2, std::string(250, ':'), ""),
            exchange_code::not_sent);

  chain.inject({.kind = FaultKind::short_payload, .count = 1, .length = 5});
  EXPECT_EQ(manager->pv5_send_fileblock(port, 2, ":10", "10"), exchange_code::wrong_reply);

  // The late answer to block 2 arrives while block 3 waits for its own.
  chain.inject({.kind = FaultKind::delayed, .count = 1, .delay = 2s});
  EXPECT_EQ(manager->pv5_send_fileblock(port, 2, ":10", "10"), exchange_code::no_reply);
  EXPECT_EQ(manager->pv5_send_fileblock(port, 3, ":20", "20"), exchange_code::wrong_reply);
  EXPECT_EQ(chain.upload().file, "{h:10:20");

  manager->bootloader_post_pv5_coms_process(port);
  EXPECT_EQ(chain.upload().bootloader, Bootloader::off);
}

TEST_F(Commands, TheEarlierBootloaderTakesRawRecordsOfAnyLength) {
  chain.set_unsupported(41);
  EXPECT_EQ(manager->pv5_send_bootload_command(port, 0, 1, "", false, true),
            exchange_code::unsupported);
  manager->pv5_send_bootload_command(port, 0, 0, "", true, true);
  const std::string record(1500, 'A');
  EXPECT_EQ(manager->pv5_send_fileblock_legacy(port, ":" + record, record), 1501);
  manager->bootloader_post_pv5_coms_process(port);
  EXPECT_EQ(chain.upload().file, ":" + record);
}

}  // namespace
}  // namespace pv5controller::test
