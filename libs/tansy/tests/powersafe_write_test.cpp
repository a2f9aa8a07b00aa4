#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tansy/files.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using tansy::powersafe_write;
using tansy::slurp_file;

std::vector<std::string> steps;
std::string failing_step;

bool step_fails(const std::string& step) {
  steps.push_back(step);
  errno = EIO;
  return step == failing_step;
}

}  // namespace

// The library's calls arrive here, to be recorded and, on request, to fail.
extern "C" int fsync(int fd) {
  struct stat status;
  fstat(fd, &status);
  const auto what =
      S_ISDIR(status.st_mode) ? "directory" : std::to_string(status.st_size) + " bytes";
  return step_fails("sync " + what) ? -1 : 0;
}

extern "C" int rename(const char* from, const char* to) noexcept {
  return step_fails("rename") ? -1 : renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

struct PowersafeWrite : testing::Test {
  void SetUp() override { std::ofstream(path) << "old"; }

  void expect_failure(const std::function<void()>& write) {
    try {
      write();
      ADD_FAILURE() << "did not fail";
    } catch (const tansy::DirectorySyncError& error) {
      ADD_FAILURE() << "tells that the new content is in place: " << error.what();
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), testing::StartsWith("Error writing: /tmp/file; "));
    }
    EXPECT_EQ(slurp_file(path), "old");
    EXPECT_FALSE(fs::exists(path + '~'));
  }

  const std::string path = "/tmp/file";
};

TEST_F(PowersafeWrite, SyncsTheWholeFileBeforeTheRenameAndTheDirectoryAfter) {
  powersafe_write(path, "newer");
  EXPECT_EQ(slurp_file(path), "newer");
  EXPECT_THAT(steps, testing::ElementsAre("sync 5 bytes", "rename", "sync directory"));

  failing_step = "sync directory";
  EXPECT_THAT([&] { powersafe_write(path, "newest"); },
              testing::ThrowsMessage<tansy::DirectorySyncError>(
                  "Error writing: /tmp/file; Input/output error"));
  EXPECT_EQ(slurp_file(path), "newest");
}

TEST_F(PowersafeWrite, FailureAtAnyStepLeavesTheOldContent) {
  for (const auto* step : {"sync 5 bytes", "rename"}) {
    failing_step = step;
    expect_failure([&] { powersafe_write(path, "newer"); });
  }
  failing_step = "";
  expect_failure(
      [&] { powersafe_write(path, [](std::ostream&) { throw std::logic_error("x"); }); });
  expect_failure([&] {
    std::ifstream unreadable("/tmp/absent");
    powersafe_write(path, unreadable);
  });

  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit full_disk{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &full_disk);
  expect_failure([&] { powersafe_write(path, std::string(5000, 'x')); });
}

TEST_F(PowersafeWrite, RemovalIsFollowedByASyncOfTheDirectory) {
  failing_step = "sync directory";
  EXPECT_THAT([&] { tansy::powersafe_remove(path); },
              testing::ThrowsMessage<tansy::DirectorySyncError>(
                  "Error removing: /tmp/file; Input/output error"));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_THAT(steps, testing::ElementsAre("sync directory"));

  failing_step = "";
  tansy::powersafe_remove(path);
  EXPECT_THAT(steps, testing::ElementsAre("sync directory"));
}

TEST_F(PowersafeWrite, ReplacementChangesTheFileOnlyWhenCommitted) {
  {
    tansy::FileReplacement dropped(path, "newer");
    EXPECT_EQ(slurp_file(path + '~'), "newer");
  }
  EXPECT_EQ(slurp_file(path), "old");
  EXPECT_FALSE(fs::exists(path + '~'));

  tansy::FileReplacement kept(path, "newest");
  steps.clear();
  kept.commit();
  EXPECT_EQ(slurp_file(path), "newest");
  EXPECT_THAT(steps, testing::ElementsAre("rename", "sync directory"));
}

TEST_F(PowersafeWrite, KeepsOrSetsTheModeAndFollowsNoLeftoverLink) {
  std::ofstream("/tmp/other") << "other";
  fs::create_symlink("/tmp/other", path + '~');
  powersafe_write(path, "secret", 0640);
  powersafe_write(path, "again");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms{0640});
  EXPECT_EQ(slurp_file("/tmp/other"), "other");
}

}  // namespace
