#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <json/document.h>
#include <json/writer.h>

namespace quorvintex {
namespace {

std::shared_ptr<JsonDocument> parse(std::string_view text) {
  return make_json_parser()->parse(text);
}

TEST(JsonDocument, MalformedTextIsRefusedByTheParserAndLeftAloneByThePrettyPrinter) {
  for (const std::string text : {"", "{", "{} x", R"({"a":1e999})", "\"\xff\""}) {
    EXPECT_THROW(parse(text), JsonException) << text;
    EXPECT_EQ(make_json_pretty(text, 2), text);
  }
}

TEST(JsonDocument, NestingThatCouldOverflowTheStackIsRefused) {
  const std::string brackets = std::string(100'000, '[') + std::string(100'000, ']');
  const std::string deep = R"({"a":)" + brackets + R"(,"b":1})";
  EXPECT_THROW(parse(deep), JsonException);
  EXPECT_TRUE(make_json_pretty(deep, 2) == deep);
  EXPECT_NO_THROW(parse(R"(["\")" + brackets + R"("])"));
}

TEST(JsonDocument, MissingValuesAndOtherTypesGiveTheFallback) {
  const auto document = parse(R"({"due":"PT3S","ui":{"disabled":true},"count":1})");
  EXPECT_TRUE(document->is_object());
  EXPECT_EQ(document->get_string("/due", "none"), "PT3S");
  EXPECT_TRUE(document->get_bool("/ui/disabled", false));
  for (const char* pointer : {"/missing", "/count", "/due/inner", "/ui"}) {
    EXPECT_EQ(document->get_string(pointer, "none"), "none") << pointer;
    EXPECT_FALSE(document->get_bool(pointer, false)) << pointer;
  }
  EXPECT_FALSE(parse("[1]")->is_object());
  EXPECT_FALSE(parse("[1]")->get_bool("/disabled", false));
}

TEST(JsonDocument, EditsKeepTheOtherMembersAndTheirOrder) {
  const auto document = parse(R"({"z":1,"enable":false,"a":"é"})");
  document->set_bool("/enable", true);
  document->set_int64("/until", 5'000'000'000);
  EXPECT_EQ(document->to_string(compact_json),
            R"({"z":1,"enable":true,"a":"é","until":5000000000})");
  EXPECT_EQ(make_json_pretty(R"({"z":1,"a":2})", 2), "{\n  \"z\": 1,\n  \"a\": 2\n}");
}

TEST(JsonDocument, AnEditThatCannotBeMadeThrows) {
  EXPECT_THROW(parse("[]")->set_bool("/enable", true), JsonException);
  EXPECT_THROW(parse("7")->set_int64("/until", 1), JsonException);
  EXPECT_THROW(parse("{}")->set_bool("no slash", true), JsonException);
}

TEST(JsonWriter, WritesEachTypeInTheOrderGiven) {
  const auto writer = make_json_writer(compact_json);
  writer->start_object();
  writer->write("u64", std::numeric_limits<std::uint64_t>::max());
  writer->start_array("jobs");
  for (const int id : {-1, 2}) {
    writer->start_object();
    writer->write("id", id);
    writer->end_object();
  }
  writer->end_array();
  writer->write("float", 0.1F);
  writer->write("infinite", std::numeric_limits<double>::infinity());
  writer->write("text", "a\"\xff");
  writer->end_object();
  EXPECT_EQ(writer->str(), R"({"u64":18446744073709551615,"jobs":[{"id":-1},{"id":2}],)"
                           "\"float\":0.1,\"infinite\":null,\"text\":\"a\\\"\uFFFD\"}");
}

TEST(JsonWriter, CallsOutOfPlaceThrow) {
  const auto writer = make_json_writer(compact_json);
  EXPECT_THROW(writer->write("early", 1), JsonException);
  writer->start_object();
  EXPECT_THROW(writer->start_object(), JsonException);
  EXPECT_THROW(writer->end_array(), JsonException);
  writer->end_object();
  EXPECT_THROW(writer->start_object(), JsonException);
}

}  // namespace
}  // namespace quorvintex
