#include <test_support/recording_publisher.h>
#include <test_support/test_clock.h>
#include <test_support/test_gpio.h>

#include "button/status_led.h"
#include "button/ui_access.h"
#include "fixture.h"

namespace {

using namespace nusa;
using namespace pv5controller;
using namespace std::chrono_literals;
using tansy::slurp_file;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;
namespace paths = tansy::paths;

constexpr char secured[] = "ssid=Station\nwpa_passphrase=secret\n";
constexpr char config_lock[] = "/etc/nusa/config/pv5/config.json.lock";

void lock_config(std::chrono::seconds age) {
  store_file(config_lock,
             tansy::cat("{\"pid\":1,\"at\":", (std::time(nullptr) - age.count()) * 1000, "}"));
}

class Button : public testing::Test {
 protected:
  Button() {
    store_file(paths::hostapd_config, secured);
    store_file(paths::networking_config, "mine");
    store_file(paths::ui_config, R"({"theme":"dark","enable_provisioning":true})");
    store_file("/tmp/sudo",
               "case $1 in *netstart) cat /etc/hostapd/hostapd.conf >>/tmp/seen; esac");
    panel::store_services({nullptr, publisher, nullptr});
  }

  /// Holds the button from the start, calls `each_poll` with the time, and stops after `total`.
  void press(
      Span hold, Span total, const std::function<void(Span)>& each_poll = [](Span) {}) {
    clear_stop();
    const Instant start = now();
    gpio->wire(service_button_pin, [&] {
      const Span time = now() - start;
      each_poll(time);
      if (time > total) request_stop();
      return time > hold;
    });
    button->input_poll(200ms);
  }

  std::vector<bool> provisioning_events() const {
    std::vector<bool> states;
    for (const auto& event : publisher->events<BaseMsg>("/event/provisioningEnabled")) {
      states.push_back(event.status());
    }
    return states;
  }

  test::TestClock clock;
  test_support::LogCapture log;
  std::shared_ptr<test::RecordingPublisher> publisher =
      std::make_shared<test::RecordingPublisher>();
  std::shared_ptr<test::TestGpio> gpio = std::make_shared<test::TestGpio>();
  std::shared_ptr<ButtonInput> button = make_button_input(gpio);
};

TEST_F(Button, ShortAndOverlongPressesDoNothing) {
  press(4s, 5s);
  EXPECT_EQ(std::ranges::count(gpio->history(status_led_pin), false), 0);
  press(20s, 21s, [this](Span time) {
    if (time > 1s && time < 14s) {
      EXPECT_TRUE(button->is_status_led_claimed());
    }
  });
  EXPECT_EQ(std::ranges::count(gpio->history(status_led_pin), false), 2 + 3);
  EXPECT_FALSE(button->is_status_led_claimed());
  EXPECT_FALSE(fs::exists("/tmp/commands"));
  EXPECT_THAT(provisioning_events(), ElementsAre(false, false));
}

TEST_F(Button, FiveSecondsOpenTheAccessPointWhichIsSecuredByTheStop) {
  store_file(paths::ui_access, R"({"disabled":true})");
  fs::permissions(paths::hostapd_config, fs::perms::owner_all);
  press(7s, 8s);

  EXPECT_THAT(slurp_file("/tmp/seen"), testing::EndsWith(std::string("wpa=0\n") + secured));
  EXPECT_EQ(slurp_file("/tmp/commands"),
            "sudo /usr/bin/nusa-netstop\nsudo /usr/bin/nusa-netstart\nsudo systemctl start ssh\n"
            "sudo /usr/bin/nusa-netstop\nsudo /usr/bin/nusa-netstart\nsudo systemctl stop ssh\n"
            "sudo systemctl disable ssh\nsudo killall sshd\n");
  EXPECT_EQ(slurp_file(paths::networking_config), "mine");
  EXPECT_EQ(fs::status(paths::hostapd_backup).permissions(), fs::perms::owner_all);
  EXPECT_FALSE(button->is_ap_open());
  EXPECT_THAT(slurp_file(paths::ui_access), HasSubstr("override_until"));
  EXPECT_EQ(publisher->events<BaseMsg>("/event/uiAccessOverride").at(0).value(), 300);
}

TEST_F(Button, TheWindowEndsByItselfAndKeepsAPasswordStoredMeanwhile) {
  store_file("/tmp/sudo", "[ $2 = start ] && echo wpa_passphrase=new >/etc/hostapd/hostapd.conf");
  press(7s, Span::max(), [this](Span) {
    if (log.count("Finished securing") > 0) request_stop();
  });
  EXPECT_EQ(slurp_file(paths::hostapd_config), "wpa_passphrase=new\n");
  EXPECT_THAT(slurp_file("/tmp/commands"), testing::EndsWith("start ssh\n"));
}

TEST_F(Button, WithoutABackupTheAccessPointStaysSecured) {
  fs::create_directory(paths::hostapd_backup);
  press(7s, 8s);
  EXPECT_EQ(slurp_file(paths::hostapd_config), secured);
  EXPECT_FALSE(fs::exists("/tmp/commands"));
  EXPECT_FALSE(button->is_ap_open());
}

TEST_F(Button, AnAccessPointThatCannotBeSecuredIsReported) {
  fs::remove(paths::hostapd_config);
  press(7s, 8s);
  EXPECT_EQ(log.count("could not be secured"), 1);
  EXPECT_EQ(log.count("Finished securing"), 0);
  EXPECT_THAT(slurp_file("/tmp/commands"), HasSubstr("killall sshd"));
}

TEST_F(Button, AnAccessPointLeftOpenIsSecuredAtStartUp) {
  fs::rename(paths::hostapd_config, paths::hostapd_backup);
  fs::rename(paths::networking_config, paths::networking_backup);
  store_file(paths::hostapd_config, "wpa=0\n");
  store_file(paths::ui_config, "7");
  press(0s, 1s);
  EXPECT_EQ(slurp_file("/tmp/seen"), secured);
  EXPECT_EQ(slurp_file(paths::networking_config), "mine");
  EXPECT_FALSE(fs::exists(config_lock));
}

TEST_F(Button, ProvisioningEndsEvenWhenTheFileIsLockedAtItsExpiry) {
  press(13s, 360s, [](Span time) {
    if (time > 300s && time < 301s) lock_config(0s);
    if (time > 340s) fs::remove(config_lock);
  });
  EXPECT_THAT(provisioning_events(), ElementsAre(false, true, false));
  EXPECT_GT(log.count("Failed to save UI configuration file to disable"), 1);
  EXPECT_EQ(log.count("UI provisioning timer expired"), 1);
  EXPECT_EQ(slurp_file(paths::ui_config),
            "{\n  \"theme\": \"dark\",\n  \"enable_provisioning\": false\n}");
  EXPECT_FALSE(fs::exists("/tmp/commands"));
}

TEST_F(Button, OnlyAStaleLockIsReclaimed) {
  lock_config(0s);
  EXPECT_EQ(set_provisioning(false), SwitchResult::not_saved);
  EXPECT_TRUE(fs::exists(config_lock));
  lock_config(32s);
  EXPECT_EQ(set_provisioning(false), SwitchResult::changed);
  store_file(config_lock, "{}");
  EXPECT_EQ(set_provisioning(false), SwitchResult::changed);
  EXPECT_EQ(log.count("Reclaimed stale lock"), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(paths::config_dir), {}), 2);
}

TEST_F(Button, OnlyTheAccessStateIsRebuilt) {
  fs::remove(paths::ui_config);
  EXPECT_EQ(set_provisioning(true), SwitchResult::unreadable);
  EXPECT_FALSE(fs::exists(paths::ui_config));

  store_file(paths::ui_access, "{");
  EXPECT_FALSE(ui_access_disabled());
  EXPECT_TRUE(set_ui_access_override(300s));
  EXPECT_TRUE(ui_access_disabled());
}

}  // namespace
