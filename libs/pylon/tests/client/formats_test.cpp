#include <pylon/formats.h>

#include "fixtures.h"

namespace pylon {
namespace {

using namespace pylon_internal;

TEST(Formats, AreNamedByMimeTypeExtensionOrWord) {
  const std::pair<std::string, Format> cases[] = {
      {"application/json", Json},
      {"json", Json},
      {"application/json ; charset=utf-8", Json},
      {"application%2Fjson", Json},
      {"Application/JSON", Unknown},
      {"", Unknown},
      {";json", Unknown},
      {"none", Empty},
      {"*/*", Any},
      {"audio/*", AnyAudio},
      {"audio/mpeg", Unknown},
      {"image/svg+xml", Svg},
      {"application/protobuf", Proto},
      {"hex", Hex},
  };
  for (const auto& [text, format] : cases) EXPECT_EQ(to_format(text), format) << text;
}

TEST(Formats, EveryFormatComesBackFromItsMimeType) {
  for (int i = 0; i < Format_descriptor()->value_count(); ++i) {
    const auto format = static_cast<Format>(Format_descriptor()->value(i)->number());
    EXPECT_EQ(to_format(to_mime_type(format)), format == Empty ? Unknown : format);
  }
  EXPECT_EQ(to_mime_type(JavaScript), "text/javascript");
  EXPECT_EQ(to_mime_type(Proto), "application/x-protobuf");
}

TEST(Formats, FollowFileNames) {
  const std::pair<std::string, Format> cases[] = {
      {"a/b.pb.bin", Proto}, {"a.bin", Bin}, {"a.kcb", Gzip},  {"a.json", Json},
      {"PHOTO.PNG", Bin},    {".json", Bin}, {"a.json/", Bin}, {"", Bin},
  };
  for (const auto& [path, format] : cases) EXPECT_EQ(to_format_from_path(path), format) << path;
  EXPECT_EQ(to_extension(Proto), ".binpb");
  EXPECT_EQ(to_extension(TTable), ".hex");
  EXPECT_EQ(to_extension(Quenta), "");
}

TEST(Formats, AcceptListsTheBestFirst) {
  const std::pair<std::string, std::vector<Format>> cases[] = {
      {"application/json, bogus, application/x-protobuf, json", {Json, Proto, Json}},
      {"*/*;q=0.8, text/html, application/json;q=0.9", {Html, Json, Any}},
      {"application/json, text/plain, */*;q=0.5", {Text, Any}},
      {"text/html;level=1, text/css;q=0, text/csv;q=5", {Csv, Html, Css}},
      {"text/html;q=0.9, ", {Html}},
      {"text/html;q=0.9,;;", {Html}},
      {"text/css;q=0.5, text/plain;q=abc", {Text, Css}},
      {"text/css;q=0.5, text/plain;q=nan", {Text, Css}},
      {"text/css;q=0.5, text/plain;q=1e999", {Text, Css}},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<Format> formats;
    parse_accept(text, formats);
    EXPECT_EQ(formats, expected) << text;
  }
}

TEST(Formats, PathsThatCarrySecretsAreHidden) {
  for (const auto* path :
       {"/user/credentials", "/a/password", "/wifi", "/pv5/wifi/", "/wifi?x=1"}) {
    EXPECT_TRUE(hidden_payload(path)) << path;
  }
  for (const auto* path : {"", "/Password", "/wifi_status"})
    EXPECT_FALSE(hidden_payload(path)) << path;
}

}  // namespace
}  // namespace pylon
