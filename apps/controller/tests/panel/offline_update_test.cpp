#include "panel/offline_update.h"

#include <gmock/gmock.h>
#include <tansy/files.h>
#include <tansy/logger.h>
#include <tansy/paths.h>
#include <tansy/text.h>

#include <fstream>

namespace panel {
namespace {

using testing::HasSubstr;

TEST(OfflineUpdate, PasswordGoesToSudosInputAndOnlySuccessIsCalledSo) {
  ASSERT_TRUE(std::getenv("PV5_SANDBOX")) << "this runs sudo";
  std::string last_line;
  const tansy::LogSink sink([&](const tansy::LogItem& item) { last_line = item.text; });
  std::ofstream("/tmp/sudo") << "read given; [ \"$given\" = 'se cret' ] || exit 3\n";
  std::ofstream("/tmp/password") << "se cret\n";

  install_patches("/tmp/password");
  EXPECT_EQ(last_line, "Security patches installled.");
  install_patches("");
  EXPECT_THAT(last_line, HasSubstr("failed with status 3"));
  install_patches("/tmp/missing");
  EXPECT_THAT(last_line, HasSubstr("failed"));

  const auto* script = tansy::paths::offline_update_script;
  EXPECT_EQ(tansy::slurp_file("/tmp/commands"),
            tansy::cat("sudo -S ", script, "\nsudo -n ", script, "\n"));
}

}  // namespace
}  // namespace panel
