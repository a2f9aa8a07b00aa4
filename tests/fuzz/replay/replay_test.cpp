#include <gtest/gtest.h>

#include "targets/target.h"

namespace fuzz {
namespace {

void replay(const Target& target) {
  EXPECT_NO_THROW(target.run(""));
  for (const std::string& seed : target.seeds()) {
    SCOPED_TRACE(testing::PrintToString(seed));
    EXPECT_NO_THROW(target.run(seed));
    EXPECT_NO_THROW(target.run(seed.substr(0, seed.size() / 2)));
  }
}

TEST(Fuzz, DriverReplies) { replay(drivers); }
TEST(Fuzz, EepromImages) { replay(eeprom); }
TEST(Fuzz, FastCgiRecords) { replay(fastcgi); }
TEST(Fuzz, MessagingFrames) { replay(messaging); }
TEST(Fuzz, ModuleReplies) { replay(modules); }
TEST(Fuzz, PosMessages) { replay(pos); }
TEST(Fuzz, RadioReplies) { replay(radios); }

}  // namespace
}  // namespace fuzz
