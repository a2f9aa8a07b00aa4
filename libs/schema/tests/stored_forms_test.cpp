#include <memory>
#include <string>
#include <string_view>

#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>

namespace nusa {
namespace {

using namespace std::string_view_literals;
using google::protobuf::Message;

struct StoredForm {
  const Message& type;
  std::string_view json;
  std::string_view binary;
};

// Signs in the field hold files in these forms, so a row never changes.
const StoredForm stored_forms[] = {
    {PV5Products::default_instance(),
     R"({"products":[{"id":"1","name":"n","offset":"2","negOffset":true,"price":"3","payType":"4",)"
     R"("serviceType":"5","displayPrice":"6","pctOffset":"7","negPctOffset":true,"enabled":true}],)"
     R"("schemaVersion":1})",
     "\x0a\x1e\x0a\x01\x31\x12\x01n\x1a\x01\x32\x20\x01\x2a\x01\x33\x32\x01\x34\x3a\x01\x35"
     "\x42\x01\x36\x4a\x01\x37\x50\x01\x58\x01\x10\x01"sv},
    {Dimming::default_instance(), R"({"mode":"M","level":10,"min":1,"max":100})",
     "\x0a\x01M\x10\x0a\x18\x01\x20\x64"sv},
    {Font::default_instance(), R"({"style":"Digital"})", "\x08\x04"sv},
    {Font::default_instance(), R"({"style":6})", "\x08\x06"sv},
    {Frames::default_instance(), R"({"frames":[{"holdSeconds":5}]})", "\x0a\x02\x10\x05"sv},
    {POS::default_instance(), R"({"priceMode":7})", "\x08\x07"sv},
    {XPBRConfiguration::default_instance(),
     R"({"xpbrConnections":[{"name":"n","ipAddress":"i","port":"p"}]})",
     "\x0a\x09\x0a\x01n\x12\x01i\x1a\x01p"sv},
    {AppStates::default_instance(), R"({"state":["Startup","ModFirmwareUpdate"]})",
     "\x0a\x02\x01\x08"sv},
    {ModsConfigured::default_instance(),
     R"({"modsConfigured":[{"direct":{"children":[{"display":{"subtype":"message",)"
     R"("children":[{"module":{"fwRev":260,"extStatus":{"fwRev":1,"statusRetrieved":true},)"
     R"("backupComms":true}}],"displayBlanked":true}}],"port":"485A"}}]})",
     "\x0a\x20\x2a\x1e\x2a\x16\x1a\x14\x28\x01\x3a\x0e\x22\x0c\x40\x84\x02\x52\x05\x10\x01"
     "\x98\x01\x01\x60\x01\x48\x01\x32\x04\x34\x38\x35\x41"sv},
    {ModsAvailable::default_instance(),
     R"({"modsAvailable":[{"server":{"children":[{"client":{"uuid":"u"}}],"networkId":5}}]})",
     "\x0a\x0b\x0a\x09\x3a\x05\x12\x03\x22\x01u\x48\x05"sv},
    {CashCreditMsg::default_instance(), R"({"6hx5w":[{"pixelPitchMm":10}],"3hx3w":[{}]})",
     "\x42\x05\x15\x00\x00\x20\x41\x4a\x00"sv},
    {HwIdGroups::default_instance(),
     R"({"hwIdRowInfo":[{"assemblyTruthTable":[true,false]}],)"
     R"("truthTableSizeRef":[{"numPanelsHigh":1,"numPanelsWide":2}]})",
     "\x0a\x04\x42\x02\x01\x00\x1a\x04\x08\x01\x10\x02"sv},
    {CabinetAssemblyConfiguration::default_instance(),
     R"({"numPanelsWide":2,"numPanelsHigh":1,"possibleDisplayTypes":["price","message"]})",
     "\x10\x02\x18\x01\x32\x02\x00\x01"sv},
    {NetworkStatusReport::default_instance(),
     R"({"statusPacket":{"a":"ok"},"networkPriceLifecycle":"price_update_ok"})",
     "\x0a\x05\x0a\x01\x61\x10\x01\x18\x0b"sv},
};

TEST(StoredForms, JsonAndBinaryConvertToEachOther) {
  namespace util = google::protobuf::util;
  for (const auto& [type, json, binary] : stored_forms) {
    SCOPED_TRACE(json);
    const std::unique_ptr<Message> value(type.New());
    ASSERT_TRUE(util::JsonStringToMessage(std::string(json), value.get()).ok());
    EXPECT_EQ(value->SerializeAsString(), binary);

    std::string printed;
    ASSERT_TRUE(value->ParseFromString(std::string(binary)));
    ASSERT_TRUE(util::MessageToJsonString(*value, &printed).ok());
    EXPECT_EQ(printed, json);
  }
}

}  // namespace
}  // namespace nusa
