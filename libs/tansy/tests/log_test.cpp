#include <gmock/gmock.h>
#include <tansy/log.h>

namespace tansy {
namespace {

using testing::ElementsAre;

TEST(Log, FiltersByLevelAndNamesTheProvider) {
  std::vector<std::string> lines;
  const LogSink sink(
      [&](const LogItem& item) { lines.push_back(cat(item.level, '|', item.text)); });
  const auto provider = make_provider("port", "2");

  log_debug(here(), "hidden");
  log_warn(here(), "try ", 2, " \n");
  log_error(std::shared_ptr<Provider>(), here(), "no provider");
  EXPECT_EQ(trace_error(provider, here(), "silent"), "silent");
  Info() << "";
  Info() << 1 << 2;
  set_log_level(TraceLevel::off);
  EXPECT_EQ(trace(TraceLevel::error, here(), "off "), "off");

  EXPECT_THAT(lines, ElementsAre("warning|try 2", "error|port[2]: silent", "info|12"));
}

TEST(Log, HistoryKeepsTheLatestLines) {
  init_logging(LogFacility::none, 2);
  for (const int line : {1, 2, 3}) log_info(here(), line);
  ASSERT_EQ(log_history().size(), 2u);
  EXPECT_EQ(log_history().front().text, "2");
}

TEST(Provider, OwnersOfOneNameRemoveOnlyTheirOwn) {
  const auto first = add_provider("route", "a");
  const auto second = add_provider("route", "a");
  remove_provider(first);
  EXPECT_THAT(find_providers("route[a]"), ElementsAre(second));
  EXPECT_THAT(find_providers("route[]"), ElementsAre(second));

  const auto histogram = second->add_histogram("time", 0, 10, 2);
  for (const int sample : {1, 2, 3}) histogram->record(sample);
  EXPECT_THAT(histogram->samples(), ElementsAre(2, 3));
}

}  // namespace
}  // namespace tansy
