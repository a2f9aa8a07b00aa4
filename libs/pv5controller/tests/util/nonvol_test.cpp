#include <gtest/gtest.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>
#include <schema/Nusa.pb.h>
#include <tansy/paths.h>
#include <test_support/resource_server.h>

#include <filesystem>
#include <fstream>

namespace pv5controller {
namespace {

nusa::POS with_mode(int mode) {
  nusa::POS pos;
  pos.set_price_mode(mode);
  return pos;
}

TEST(Resources, ConditionalWriteIsRefusedAfterAnotherChange) {
  test::ResourceServer server;
  EXPECT_TRUE(write_data_to_nonvol(resource_path::pos, with_mode(1))->good());
  nusa::POS read;
  std::string etag;
  EXPECT_NE(pull_data_from_nonvol(resource_path::pos, read, etag), "");
  EXPECT_EQ(read.price_mode(), 1);

  EXPECT_TRUE(write_data_to_nonvol(resource_path::pos, with_mode(2), etag)->good());
  EXPECT_EQ(write_data_to_nonvol(resource_path::pos, with_mode(3), etag)->status(),
            pylon::PreconditionFailed);
  EXPECT_EQ(try_pull_from_nonvol<nusa::POS>(resource_path::pos)->price_mode(), 2);
}

TEST(Resources, FailedReadsAreToldFromEmptyMessages) {
  nusa::POS read = with_mode(5);
  EXPECT_THROW(pull_data_from_nonvol(resource_path::pos, read), pylon::Exception);
  EXPECT_THROW(write_data_to_nonvol(resource_path::pos, read), pylon::Exception);

  test::ResourceServer server;
  EXPECT_EQ(pull_data_from_nonvol(resource_path::pos, read), "");
  EXPECT_EQ(read.price_mode(), 5);

  server.set(resource_path::pos, nusa::Format());
  EXPECT_THROW(pull_data_from_nonvol(resource_path::pos, read), pylon::SerdesException);
  EXPECT_FALSE(try_pull_from_nonvol<nusa::POS>(resource_path::pos));

  server.set(resource_path::pos, nusa::POS());
  EXPECT_TRUE(try_pull_from_nonvol<nusa::POS>(resource_path::pos));
}

TEST(Resources, FileIsReadWithoutTheServer) {
  EXPECT_EQ(retrieve_proto_resource<nusa::POS>("pos")->price_mode(), 0);
  const std::filesystem::path directory = tansy::paths::state_dir;
  create_directories(directory);
  std::ofstream(directory / "pos") << R"({"priceMode": 4})";
  EXPECT_EQ(retrieve_proto_resource<nusa::POS>("pos")->price_mode(), 4);
  EXPECT_THROW((void)retrieve_proto_resource<nusa::Format>("pos"), pylon::SerdesException);
}

}  // namespace
}  // namespace pv5controller
