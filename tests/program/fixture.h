#pragma once

#include <gmock/gmock.h>
#include <station/station.h>
#include <tansy/files.h>
#include <tansy/paths.h>
#include <tansy/text.h>

#include <filesystem>

namespace station::test {

using testing::HasSubstr;
using testing::Not;

/// A station whose controller has not been started. At the end it must stop with status 0, which
/// it does not after a sanitizer's report.
struct Program : testing::Test, Station {
  void TearDown() override {
    if (controller && !controller->exit_status()) {
      EXPECT_EQ(stop(), 0);
    }
    if (HasFailure()) std::cout << output();
  }

  void restart() {
    ASSERT_EQ(stop(), 0);
    start();
  }

  static std::string output() { return tansy::slurp_file("/tmp/controller.out"); }

  static std::string state_file(const std::string& name) {
    return tansy::cat(tansy::paths::state_dir, '/', name);
  }

  static std::vector<std::string> files_moved_aside() {
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(tansy::paths::state_dir)) {
      if (file.path().extension() == ".bck") names.push_back(file.path());
    }
    return names;
  }

  int put_json(const std::string& path, const std::string& body) const {
    return client->put(path + "?format=json", body, nullptr, patience())->status();
  }

  std::string stored_price(int line) const {
    return get<nusa::PV5Products>("/pv5_products").products(line - 1).price();
  }

  testing::AssertionResult comes_to_show(const std::vector<std::string>& prices) const {
    return comes_to_show(sign, prices);
  }

  /// The same for another device on the line, such as a network of drivers.
  template <typename Device>
  static testing::AssertionResult comes_to_show(const Device& device,
                                                const std::vector<std::string>& prices) {
    if (eventually([&] { return device.all_shown() == prices; })) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "shows " << testing::PrintToString(device.all_shown());
  }

  bool comes_to_publish(std::string_view text) const {
    return eventually([&] { return events->count(text) > 0; });
  }

  bool comes_to_print(std::string_view text) const {
    return eventually([&] { return tansy::contains(output(), text); });
  }

  /// A folder where the write of a state file puts its new content makes that write fail.
  static void block_writes_of(const std::string& name) {
    std::filesystem::create_directories(state_file(name + "~/in the way"));
  }

  /// Operations run in order of priority, prices before a display's status, so once the sign has
  /// been asked for a status, every price that was due has gone out.
  void let_due_prices_go_out() {
    events->clear();
    nusa::BaseMsg request;
    request.set_command("485A-1");
    put("/mod_status", request);
    ASSERT_TRUE(comes_to_publish("/event/modStatusDisplay"));
  }
};

}  // namespace station::test
