#include "button/button_input.h"

#include <pv5controller/log/log.h>
#include <tansy/thread.h>

#include <atomic>
#include <optional>
#include <utility>

#include "button/access_point.h"
#include "button/status_led.h"
#include "button/ui_access.h"

namespace nusa {
namespace {

using namespace pv5controller;
using namespace std::chrono_literals;

constexpr auto access_hold = 5s;
constexpr auto provisioning_hold = 10s;
constexpr auto cancel_hold = 15s;
constexpr auto access_window = 5min;
constexpr auto provisioning_window = 5min;
constexpr auto save_retry_delay = 5s;
constexpr auto blink_time = 500ms;
constexpr auto blink_gap = 250ms;

/// What a release would do now.
enum class PressStage { none, access, provisioning, cancelled };

class Deadline {
 public:
  void arm(Span span) { due_ = now() + span; }
  void clear() { due_.reset(); }

  /// True once for each arming.
  bool take_expiry() { return due_ && now() >= *due_ && std::exchange(due_, std::nullopt); }

 private:
  std::optional<Instant> due_;
};

class ButtonInputImpl : public ButtonInput {
 public:
  explicit ButtonInputImpl(std::shared_ptr<IGpioInterface> gpio) : gpio_(gpio), led_(gpio) {}

  void input_poll(std::chrono::milliseconds interval) override {
    tansy::run_guarded("access point", AccessPoint::recover);
    tansy::run_guarded("service button", [this] { disable_provisioning(); });
    last_up_ = now();
    while (sleep_unless_stopped(interval)) {
      tansy::run_guarded("service button", [this] {
        check_deadlines();
        gpio_->read_bit(service_button_pin) ? on_button_up() : on_button_down();
      });
    }
    access_point_.secure_and_wait();
  }

  bool is_status_led_claimed() const override { return status_led_claimed_; }
  bool is_ap_open() const override { return access_point_.is_open(); }

  bool reset_ap_open_timer() override {
    if (access_point_.end_window()) log_info("Resetting access point button press timer");
    return true;
  }

 private:
  void check_deadlines() {
    if (provisioning_retry_.take_expiry()) disable_provisioning();
    if (provisioning_deadline_.take_expiry()) {
      disable_provisioning();
      log_info(
          "UI provisioning timer expired. Hold button until status LED blinks three times and "
          "release to re-enable device provisioning");
    }
    if (ui_access_deadline_.take_expiry()) {
      log_info(
          "UI access window expired. Hold button until the status LED blinks two times to restore "
          "it again");
    }
  }

  void on_button_down() {
    if (press_stage_ == PressStage::none) {
      status_led_claimed_ = true;
      led_.set(false);
    }
    const Span held = now() - last_up_;
    if (press_stage_ == PressStage::none && held > access_hold) {
      press_stage_ = PressStage::access;
      blink_status_led(2);
    } else if (press_stage_ == PressStage::access && held > provisioning_hold) {
      press_stage_ = PressStage::provisioning;
      blink_status_led(3);
    } else if (press_stage_ == PressStage::provisioning && held > cancel_hold) {
      press_stage_ = PressStage::cancelled;
      status_led_claimed_ = false;
    }
  }

  void on_button_up() {
    last_up_ = now();
    status_led_claimed_ = false;
    const PressStage stage = std::exchange(press_stage_, PressStage::none);
    if (stage == PressStage::access) {
      if (!access_point_.is_open()) open_access_point();
      if (ui_access_disabled()) restore_ui_access();
    } else if (stage == PressStage::provisioning) {
      enable_provisioning();
    }
  }

  void open_access_point() {
    log_info(
        "5 second button press detected - removing access point password for 5 mins and "
        "restarting access point");
    access_point_.open();
  }

  void restore_ui_access() {
    if (set_ui_access_override(access_window)) {
      log_info("5 second button press detected - restoring UI access for 5 minutes");
      return ui_access_deadline_.arm(access_window);
    }
    log_error("5 second button press detected - FAILED to restore UI access");
    status_led_claimed_ = true;
    blink_status_led(2);
    blink_status_led(2);
    status_led_claimed_ = false;
  }

  void enable_provisioning() {
    log_info(
        "10 second button press detected - enabling device provisioning page in the UI for 5 "
        "minutes");
    provisioning_retry_.clear();
    provisioning_deadline_.arm(provisioning_window);
    set_provisioning(true);
  }

  void disable_provisioning() {
    if (set_provisioning(false) == SwitchResult::not_saved) {
      provisioning_retry_.arm(save_retry_delay);
    }
  }

  void blink_status_led(int count) {
    for (int blink = 0; blink < count; ++blink) {
      led_.hold(false, blink_gap);
      led_.hold(true, blink_time);
    }
    led_.set(false);
  }

  std::shared_ptr<IGpioInterface> gpio_;
  StatusLed led_;
  AccessPoint access_point_;
  std::atomic<bool> status_led_claimed_ = false;

  // For the polling thread only.
  PressStage press_stage_ = PressStage::none;
  Instant last_up_;
  Deadline provisioning_deadline_;
  Deadline provisioning_retry_;
  Deadline ui_access_deadline_;
};

}  // namespace

std::shared_ptr<ButtonInput> make_button_input(std::shared_ptr<IGpioInterface> gpio) {
  return std::make_shared<ButtonInputImpl>(std::move(gpio));
}

}  // namespace nusa
