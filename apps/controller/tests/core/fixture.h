#pragma once

#include <gmock/gmock.h>
#include <pylon/client.h>
#include <pylon/serdes.h>
#include <tansy/files.h>
#include <tansy/paths.h>
#include <tansy/uri.h>
#include <test_support/log_capture.h>

#include <filesystem>
#include <future>

#include "application.h"
#include "panel/devices.h"

inline void store_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  tansy::powersafe_write(path, content);
}

template <typename T>
T parsed(const std::string& json) {
  T message;
  pylon::from_json(json, message, tansy::TraceLevel::error, pylon::IgnoreUnknownFields::Reject);
  return message;
}

/// The application with its server but without its threads and jobs, so that the operations it
/// requests stay pending.
class Served : public testing::Test {
 protected:
  ~Served() override { stop(); }

  void start() {
    pv5controller::clear_stop();
    application_.emplace(config_);
    run_ = std::async(std::launch::async, [this] { return application_->Run(); });
    ASSERT_EQ(application_->serving.get_future().wait_for(std::chrono::minutes(1)),
              std::future_status::ready);
    client = pylon::make_client(tansy::make_uri(tansy::paths::controller_endpoint), 0,
                                pylon::make_message_factory());
  }

  void stop() {
    if (!application_) return;
    client.reset();
    AppBase::RequestStop();
    EXPECT_EQ(run_.get(), 0);
    application_.reset();
  }

  template <typename T>
  T get(const std::string& path) {
    return parsed<T>(client->get(path, nullptr, patience)->body().txt());
  }

  int put(const std::string& path, const std::string& json) {
    return client->put(path + "?format=json", json, nullptr, patience)->status();
  }

  int del(const std::string& path) { return client->del(path, nullptr, patience)->status(); }

  /// The pending operations, which it clears.
  static std::uint32_t take_operations() {
    std::uint32_t pending = 0;
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) pending |= panel::engine.op_set(bit) ? bit : 0;
    panel::engine.clear_op(pending);
    return pending;
  }

  const tansy::Duration patience = tansy::Seconds(60);
  test_support::LogCapture log;
  std::shared_ptr<pylon::Client> client;

 private:
  struct Application : NusaApplication {
    using NusaApplication::NusaApplication;
    void Startup() override { serving.set_value(); }
    std::promise<void> serving;
  };

  AppBootstrappedConfig config_;
  std::optional<Application> application_;
  std::future<int> run_;
};
