#include <gmock/gmock.h>
#include <pv5controller/log/error_reporter.h>
#include <tansy/logger.h>

namespace nusa {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

TEST(ErrorReporter, RanksAFailedPriceUpdateFirstAndUnlistedCodesLast) {
  using enum ErrorCode;
  const auto reporter = make_error_reporter();
  EXPECT_EQ(reporter->get_highest_priority_error_code(), std::nullopt);
  for (const auto code : {size, WifiConnectError, PriceUpdateError, NetworkMismatch}) {
    reporter->set_error(code);
  }
  EXPECT_THAT(reporter->get_errors_prioritized_order(),
              ElementsAre(FieldsAre(PriceUpdateError, 12), FieldsAre(NetworkMismatch, 11),
                          FieldsAre(WifiConnectError, 1), FieldsAre(size, -1)));
  EXPECT_EQ(reporter->get_highest_priority_error_code(), PriceUpdateError);
}

TEST(ErrorReporter, LogsOnlyChanges) {
  std::vector<std::string> lines;
  const tansy::LogSink sink([&](const tansy::LogItem& item) { lines.push_back(item.text); });
  const auto reporter = make_error_reporter();
  reporter->set_error(ErrorCode::DisplayNoComm);
  reporter->set_error(ErrorCode::DisplayNoComm);
  EXPECT_TRUE(reporter->clear_error(ErrorCode::DisplayNoComm));
  EXPECT_FALSE(reporter->clear_error(ErrorCode::DisplayNoComm));
  EXPECT_THAT(lines, ElementsAre("error_reporter: set error: DisplayNoComm",
                                 "error_reporter: clear error: DisplayNoComm"));
}

TEST(ErrorReporter, IsReadyWhileNoStateIsSet) {
  const auto reporter = make_error_reporter();
  EXPECT_TRUE(reporter->get_state(Ready));
  EXPECT_EQ(reporter->get_all_states().state_size(), 0);
  reporter->set_state(Configure);
  reporter->set_state(Startup);
  EXPECT_FALSE(reporter->get_state(Ready));
  EXPECT_THAT(reporter->get_all_states().state(), ElementsAre(Startup, Configure));
}

}  // namespace
}  // namespace nusa
