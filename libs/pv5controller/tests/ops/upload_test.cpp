#include <sys/stat.h>
#include <tansy/files.h>
#include <tansy/paths.h>

#include <filesystem>

#include "fixture.h"

namespace pv5controller::test {
namespace {

using namespace std::chrono_literals;
using Bootloader = sim::ModuleChain::Bootloader;

constexpr std::uint8_t start_firmware = 41;
constexpr std::uint8_t start_font = 42;
constexpr std::uint8_t file_block = 43;

constexpr char font_path[] = "/tmp/digits.fnt";
const std::string font = "{196243,x}\n:10000000466E747312AA\n:00000001FF\n";

std::string firmware(int more_records = 3) {
  std::string text = "{header}\n:4029C0000036C76102\n:402A0000\n";
  for (int record = 0; record < more_records; ++record) text += ":0100000055AA\n";
  return text;
}

struct Upload : InstalledSign {
  Upload() {
    std::filesystem::create_directories(tansy::paths::config_dir);
    tansy::powersafe_write(font_path, font);
    reset_displays();
    clock.advance(60s);
  }

  void upload_firmware(const std::string& file) {
    tansy::powersafe_write(tansy::paths::module_firmware_file, file);
    engine->start_mod_fw_upload();
    run_one();
  }

  void upload_font(const std::string& path = font_path) {
    engine->configure_font_file_transmit_ops(path);
    run_one();
  }

  void install_font_firmware() {
    for (auto* chain : chains) {
      for (const sim::Module& module : chain->modules()) {
        chain->change_module(module.linear_address, [](auto& m) { m.firmware_revision = 0x260; });
      }
    }
  }

  void during_transfer(std::function<void()> action) {
    // The keypad is only polled while a reply is outstanding.
    wired.inject({.kind = FaultKind::delayed, .command = file_block, .count = 1});
    during_operation([this] { return !wired.frames(file_block).empty(); }, std::move(action));
  }

  nusa::ModsAvailable available() const {
    return resources.get<nusa::ModsAvailable>(resource_path::mods_available).value();
  }

  nusa::Module recorded(const std::string& uuid) const {
    const auto tree = available();
    return *find_place(modules_in(tree.modsavailable()), uuid).value().module;
  }

  void expect_end(int code, const std::string& description) {
    EXPECT_EQ(last_report(topic::bootloading_status).code(), code);
    EXPECT_EQ(last_report(topic::bootloading_status).description(), description);
    for (auto* chain : chains) {
      EXPECT_EQ(chain->upload().bootloader, Bootloader::off);
      EXPECT_EQ(chain->module(2).display_mode, 3);
    }
    expect_idle();
  }

  const std::array<sim::ModuleChain*, 3> chains{&wired, &north, &south};
};

TEST_F(Upload, FirmwareReachesEveryNetworkAndOnlyItsVersionIsRecorded) {
  during_transfer([this] {
    auto tree = available();
    displays_in(*tree.mutable_modsavailable()).front().display->set_name("Renamed");
    resources.set(resource_path::mods_available, tree);
  });
  upload_firmware(firmware(247));
  expect_end(1000, "Bootload Completed with no errors");
  for (auto* chain : chains) EXPECT_EQ(chain->upload().file, firmware(247));
  EXPECT_EQ(wired.upload().last_block, 250);
  EXPECT_EQ(wired.upload().header, std::string("\x01"
                                               "00000000000000000"
                                               "\0\x01\x01\0\xA9\x0D",
                                               24) +
                                       std::string(20, '\0'));
  const auto reports = publisher->reports(topic::bootloading_status);
  EXPECT_THAT(reports, Contains("Starting bootload - Sign Port 2, Client A2..."));
  EXPECT_THAT(reports,
              Contains(testing::MatchesRegex("display firmware - Sign Port 1: [0-9]+%")).Times(4));

  EXPECT_EQ(recorded("wired-3-1").fw_rev(), 0x261);
  EXPECT_EQ(recorded("south-2-1").fw_rev(), 0x261);
  EXPECT_NE(recorded("legacy-1-1").fw_rev(), 0x261);
  const auto tree = available();
  EXPECT_EQ(displays_in(tree.modsavailable()).front().display->name(), "Renamed");
}

TEST_F(Upload, PricesReachTheRightClientAfterwards) {
  engine->configure_display_tpat_transmit_ops(0, 0, north_uuid);
  run_one();
  upload_firmware(firmware());
  store_prices({"3.459", "2.129"});
  run_all();
  EXPECT_THAT(north.all_shown(), ElementsAre("3.45"));
}

TEST_F(Upload, FailedNetworksShowInTheSummaryWhileTheOthersAreLoaded) {
  block_south();
  upload_firmware(firmware());
  expect_end(-1, "Bootload Completed with errors");
  EXPECT_EQ(recorded("north-1-1").fw_rev(), 0x261);
  EXPECT_EQ(recorded("south-1-1").fw_rev(), 0x250);

  modem.clear_faults();
  wired.inject({.kind = FaultKind::silence, .command = file_block, .skip = 2});
  upload_firmware(firmware());
  expect_end(-1, "Bootload Completed with errors");
  EXPECT_THAT(publisher->reports(topic::bootloading_status),
              Contains("display firmware - port: Sign Port 1: Bootloading failed. Bailing out..."));
  EXPECT_EQ(south.upload().file, firmware());
}

TEST_F(Upload, ConfiguredPortThatIsSilentDuringTheSearchShowsInTheSummary) {
  wired.inject({.kind = FaultKind::silence});
  upload_firmware(firmware());
  expect_end(-1, "Bootload Completed with errors");
  EXPECT_EQ(logged("Configured modules on port 485A were not reached"), 1);
  EXPECT_EQ(south.upload().file, firmware());
}

TEST_F(Upload, EarlierBootloaderGetsRawTextAndAnUnknownVersionIsNotRecorded) {
  wired.set_unsupported(start_firmware);
  const std::string file = ":0100000055\n:00000001FF\n";
  upload_firmware(file);
  expect_end(1000, "Bootload Completed with no errors");
  for (auto* chain : chains) EXPECT_EQ(chain->upload().file, file);
  EXPECT_THAT(wired.frames(file_block), IsEmpty());
  EXPECT_EQ(recorded("south-1-1").fw_rev(), 0x250);
}

TEST_F(Upload, UnusableFilesAreNotSent) {
  engine->start_mod_fw_upload();
  run_one();
  expect_end(-1, "Bootload Aborted");

  for (const std::string& file : {std::string(), firmware() + ":" + std::string(1023, 'A')}) {
    upload_firmware(file);
    expect_end(-1, "Bootload Completed with errors");
  }
  EXPECT_THAT(wired.frames(start_firmware), IsEmpty());

  upload_firmware(firmware() + ":" + std::string(249, 'A'));
  expect_end(-1, "Bootload Completed with errors");
  EXPECT_THAT(wired.frames(file_block), IsEmpty());

  ASSERT_EQ(mkfifo("/tmp/pipe", 0600), 0);
  for (const char* path : {"/tmp/pipe", "/tmp/none", tansy::paths::module_firmware_file}) {
    upload_font(path);
  }
  EXPECT_EQ(logged("Error - File not found or invalid, aborting..."), 3);
}

TEST_F(Upload, CancelIsNoSuccessAndStartsTheCooldown) {
  during_transfer([this] { engine->cancel_mod_upload(); });
  upload_firmware(firmware());
  expect_end(-1, "Bootload Completed with errors");
  EXPECT_EQ(logged("Cancelled display firmware upload"), 1);
  EXPECT_EQ(recorded("wired-1-1").fw_rev(), 0x250);

  sleep_for(45s);
  upload_firmware(firmware());
  EXPECT_EQ(logged("Waiting for cooldown, try again in 15 seconds."), 1);
  sleep_for(15s);
  upload_firmware(firmware());
  expect_end(1000, "Bootload Completed with no errors");
}

TEST_F(Upload, CancelDuringTheRadioSearchLoadsNothing) {
  during_operation([this] { return std::ranges::count(modem.texts(), "ATND") > 0; },
                   [this] { engine->cancel_mod_upload(); });
  upload_firmware(firmware());
  EXPECT_THAT(wired.frames(start_firmware), IsEmpty());
  EXPECT_EQ(logged("Cancelled display firmware upload"), 1);
  expect_idle();
}

TEST_F(Upload, FinishesWhenTheProgramStops) {
  during_transfer(request_stop);
  upload_firmware(firmware());
  expect_end(1000, "Bootload Completed with no errors");
  for (auto* chain : chains) EXPECT_EQ(chain->upload().file, firmware());
  EXPECT_TRUE(stop_requested());
}

TEST_F(Upload, FontNeedsRecentFirmwareOnEveryModule) {
  install_font_firmware();
  south.change_module(2, [](sim::Module& module) { module.firmware_revision = 0x25F; });
  upload_font();
  expect_end(-1, "Font Upload Aborted");
  EXPECT_EQ(logged("Unsupported module version"), 1);

  install_font_firmware();
  south.set_silent(2);
  upload_font();
  expect_end(-1, "Font Upload Aborted");
  EXPECT_THAT(wired.frames(start_font), IsEmpty());
}

TEST_F(Upload, FontIsLoadedAndLeavesAWaitingStatusRequestAlone) {
  install_font_firmware();
  north.set_unsupported(start_font);
  engine->configure_get_mod_status_transmit_ops("wired-2");
  upload_font();
  EXPECT_EQ(run_all(), 1);
  EXPECT_EQ(publisher->events<nusa::Display>(topic::mod_status_display).back().uuid(), "wired-2");
  expect_end(-1, "Bootload Completed with errors");
  EXPECT_EQ(logged("Font upload not supported!"), 1);
  EXPECT_EQ(south.upload().file, font);
  EXPECT_EQ(recorded("south-1-1").font_rev(), 12);
  EXPECT_EQ(recorded("north-1-1").font_rev(), 7);

  edit_configured([](auto& tree) { tree.mutable_modsconfigured()->DeleteSubrange(1, 1); });
  upload_font();
  expect_end(1100, "Bootload Completed with no errors");
  EXPECT_THAT(publisher->reports(topic::bootloading_status), Not(Contains("Font Upload Aborted")));
}

}  // namespace
}  // namespace pv5controller::test
