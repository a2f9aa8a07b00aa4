#include <sys/stat.h>
#include <tansy/files.h>

#include <map>
#include <random>

#include "fixture.h"

namespace tool {
namespace {

namespace fs = std::filesystem;
using testing::UnorderedElementsAre;
using Saving = ToolTest;

constexpr const char* saving_operations[] = {"get /doc", "post /doc a"};

std::vector<std::string> files_here() {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (!entry.is_directory()) names.push_back(entry.path().lexically_normal());
  }
  return names;
}

TEST_F(Saving, LargeFileGoesUpAndComesDownUnchanged) {
  std::string content(3 * 1024 * 1024 + 17, '\0');
  std::ranges::generate(content, std::minstd_rand());
  std::ofstream("up.bin") << content;
  ASSERT_EQ(ask("put /doc --file up.bin"), prints(""));

  answer_with(pylon::Bin, doc->request().data());
  // The sandbox has /run on another file system than /tmp.
  ASSERT_EQ(ask("get /doc --save /run"), prints(""));
  EXPECT_TRUE(tansy::slurp_file("/run/file") == content);
}

TEST_F(Saving, ReplyChoosesTheNameButNotTheDirectory) {
  for (const std::string operation : saving_operations) {
    for (const auto& [proposed, name] :
         std::map<std::string, std::string>{{"\"report.bin\"", "report.bin"},
                                            {"../outside", "outside"},
                                            {directory / "outside", "outside"},
                                            {"..", "file"},
                                            {"a/", "file"},
                                            {"a; size=1", "file"}}) {
      fs::create_directory("into");
      answer_with(pylon::Text, "new", "attachment; filename=" + proposed);
      EXPECT_EQ(ask(operation + " --save into"), prints(""));
      EXPECT_THAT(files_here(), UnorderedElementsAre("into/" + name)) << proposed;
      EXPECT_EQ(tansy::slurp_file("into/" + name), "new");
      fs::remove_all("into");
    }
  }
}

TEST_F(Saving, OnlyALinkThatTheUserNamesIsFollowed) {
  answer_with(pylon::Text, "new", "attachment; filename=link");
  for (const std::string operation : saving_operations) {
    std::ofstream("private") << "old";
    fs::permissions("private", fs::perms::owner_all);
    fs::create_symlink("private", "link");
    EXPECT_EQ(ask(operation + " --save ."), prints(""));
    EXPECT_EQ(tansy::slurp_file("private"), "old");

    fs::create_symlink("private", "named");
    EXPECT_EQ(ask(operation + " --save named"), prints(""));
    EXPECT_EQ(tansy::slurp_file("private"), "new");
    EXPECT_EQ(fs::status("private").permissions(), fs::perms::owner_all);
    fs::remove("link");
    fs::remove("named");
  }
}

TEST_F(Saving, FailureLeavesTheEarlierFileAndNothingElse) {
  std::ofstream("file") << "old";
  for (const auto status : {pylon::NotModified, pylon::NotFound, pylon::NoContent}) {
    answer_with(status);
    EXPECT_EQ(ask("get /doc --save file").status, 1);
    EXPECT_EQ(ask("get /doc --save .").status, 1);
  }
  EXPECT_EQ(run("get /doc --save file --bind absent --timeout=PT0.01S").status, 1);

  fs::create_directory("taken");
  answer_with(pylon::Text, "new", "attachment; filename=taken");
  EXPECT_EQ(ask("get /doc --save ."), fails("failed to rename file: .\n"));
  EXPECT_EQ(ask("get /doc --save missing/a"), fails("failed to open file: missing/a\n"));
  EXPECT_EQ(ask("post /doc a --save missing/a").status, 1);

  EXPECT_THAT(files_here(), UnorderedElementsAre("file"));
  EXPECT_EQ(tansy::slurp_file("file"), "old");
}

TEST_F(Saving, DevicesAndPipesAreWrittenNotReplaced) {
  answer_with(pylon::Text, "new");
  ASSERT_EQ(::mkfifo("file", S_IRWXU), 0);
  for (const std::string operation : saving_operations) {
    EXPECT_EQ(ask(operation + " --save /dev/stdout"), prints("new"));

    Process reader("timeout 60 cat file");
    EXPECT_EQ(ask(operation + " --save ."), prints(""));
    EXPECT_EQ(reader.finish(), prints("new"));
  }
  EXPECT_EQ(ask("get /doc --save /dev/full"), fails("out of disk space?\n"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace tool
